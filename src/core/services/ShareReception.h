#pragma once

#include <QObject>
#include <QStringList>

namespace lumidex {

// Files shared to the application by other applications: the ones it was
// launched with, and later ones while it runs. Phones deliver share
// intents; the desktop build takes the files given as `--shared FILE...`
// on the command line as the launch share.
class ShareReception : public QObject {
    Q_OBJECT
public:
    explicit ShareReception(QStringList launchFiles = {}, QObject* parent = nullptr)
        : QObject(parent), m_launchFiles(std::move(launchFiles)) {}

    // The files of the share that started the application; handed out once.
    QStringList takeLaunchFiles() { return std::exchange(m_launchFiles, {}); }

    // The files following `--shared` among the process arguments.
    static QStringList launchFilesFromArguments(const QStringList& arguments);

signals:
    void filesShared(const QStringList& paths);
    void receptionFailed(const QString& error);

private:
    QStringList m_launchFiles;
};

} // namespace lumidex
