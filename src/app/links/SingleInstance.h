#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLocalServer;

namespace lumidex {

// One window per database. The window holds the database's lock and answers
// on a local socket in this user's private folder; a later start, which cannot
// get the lock, hands its launch link (or an empty message, "come to the
// front") over and exits. Only the lock holder ever creates or removes the
// socket, so no start takes the name over from a living window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Per database file, in handOverFolder(); empty (and `error` set) when no
    // private folder can be had.
    static QString socketPathFor(const QString& databasePath, QString* error = nullptr);

    // True when the window took the message within `timeoutMs`; it waits a
    // while for a socket that is not there yet (a window starting, or
    // putting its socket back).
    bool handOff(const QString& message, int timeoutMs = 3000);

    // For the lock holder only: replaces whatever is at the path (left by a
    // crashed window) and keeps answering, putting the socket back when it
    // disappears. Messages wait until deliver() is called.
    bool listen();
    // Emits the messages that arrived before and every later one at once.
    void deliver();
    QString socketPath() const { return m_path; }

signals:
    void messageReceived(const QString& message);

private:
    bool openServer();
    void watchSocketFile();
    void accept();
    void received(const QString& message);

    QString m_path;
    QLocalServer* m_server = nullptr;
    QTimer m_watch;
    quint64 m_inode = 0;
    bool m_listening = true;
    bool m_delivering = false;
    QStringList m_pending;
};

} // namespace lumidex
