#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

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

    enum class HandOff { Taken, NoAnswer, WindowGone };
    // Passes the message to the window within `timeoutMs`. A socket that is
    // not there (yet) is tried again, for a window starting or putting its
    // socket back, unless `windowGone` says the window has ended meanwhile.
    HandOff handOff(const QString& message, int timeoutMs = 3000,
                    const std::function<bool()>& windowGone = {}) const;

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
