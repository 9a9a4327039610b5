// Runs lumidex-cli as a separate process with its own scratch home.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lumidex::test {

struct CliResult {
    int code;
    QString out;
    QString err;
};

struct CliOptions {
    QByteArray input; // written to standard input, which is then closed
    QString workDir;  // the process's working folder, when set
    std::vector<std::pair<QString, QString>> environment; // added to the XDG folders
};

// The XDG config, data and cache folders are under `home`, so nothing of the
// user's own is read or written. Standard input is never a terminal.
inline CliResult runCli(const QString& home, const QStringList& args,
                        const CliOptions& options = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    for (const auto& [name, value] : options.environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    if (!options.workDir.isEmpty())
        process.setWorkingDirectory(options.workDir);
    process.start(QStringLiteral(LUMIDEX_CLI_PATH), args);
    process.write(options.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qFatal("lumidex-cli did not finish");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace lumidex::test
