#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace lumidex {

// One running application per database: a second start hands its launch
// link (or an empty message, "come to the front") to the first over a local
// socket and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Per user and per database file.
    static QString serverName(const QString& databasePath);

    // True when a running instance took the message.
    bool handOff(const QString& message, int timeoutMs = 3000);
    // Starts answering later starts; false when the name cannot be taken
    // (another instance answers on it: hand off to it instead).
    bool listen();
    QString name() const { return m_name; }

signals:
    void messageReceived(const QString& message);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace lumidex
