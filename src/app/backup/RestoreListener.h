#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace lumidex {

class MyDatabase;
class PlatformFiles;
class ShareReception;

// Restores from a backup file shared to the application: the launch share
// once, then every later share, while the home page lives. The share itself
// is the user's request, so there is no confirmation; the database in use
// is kept beside it as before every restore.
class RestoreListener : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit RestoreListener(QObject* parent = nullptr);
    RestoreListener(MyDatabase& db, PlatformFiles& files, ShareReception& reception,
                    QObject* parent = nullptr);

    void handle(const QStringList& paths);

signals:
    // For tests: one shared list has been dealt with.
    void handled(bool restored);

private:
    MyDatabase& m_db;
    PlatformFiles& m_files;
};

} // namespace lumidex
