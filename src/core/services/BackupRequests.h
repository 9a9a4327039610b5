#pragma once

#include <QObject>
#include <QString>

namespace lumidex {

// Where edits announce that the database is worth backing up (a card saved, a
// modified project left). The cloud backup listens; callers never wait for it.
class BackupRequests : public QObject {
    Q_OBJECT
public:
    static BackupRequests& instance();
    // Thread-safe: the signal is delivered on the receivers' threads.
    static void request(const QString& reason);

signals:
    void backupRequested(const QString& reason);

private:
    BackupRequests() = default;
};

} // namespace lumidex
