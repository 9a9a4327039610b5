#include "DatabaseFileCheck.h"

#include "ScratchDir.h"
#include "core/db/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <optional>

namespace lumidex {

const QStringList& cardTables() {
    static const QStringList tables = {
        QStringLiteral("meta_card_rows"), QStringLiteral("tag_rows"),
        QStringLiteral("meta_card_tag_rows"), QStringLiteral("edge_rows"),
        QStringLiteral("reference_rows")};
    return tables;
}

namespace {

qint64 countRows(SqliteConnection& connection, const QSet<QString>& tables, const QString& table) {
    if (!tables.contains(table))
        return -1;
    Statement statement = connection.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace

DatabaseFileReport inspectDatabaseFile(const QString& path, bool fullCheck) {
    DatabaseFileReport report;
    QFile file(path);
    if (!file.exists()) {
        report.error = QStringLiteral("no such file");
        return report;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        report.error = file.errorString();
        return report;
    }
    if (file.size() == 0) {
        report.error = QStringLiteral("empty file");
        return report;
    }
    file.close();

    // SQLite may write to a file it opens (hot journal roll-back), so it only
    // ever sees a private copy.
    std::optional<ScratchDir> scratch;
    QString copyPath;
    try {
        scratch.emplace();
        copyPath = scratch->filePath(QStringLiteral("candidate.db"));
    } catch (const std::exception& error) {
        report.error = QString::fromUtf8(error.what());
        return report;
    }
    if (!QFile::copy(path, copyPath)) {
        report.error = QStringLiteral("cannot copy the file for inspection");
        return report;
    }
    QFile::setPermissions(copyPath, QFile::ReadOwner | QFile::WriteOwner);

    try {
        SqliteConnection connection(copyPath, SqliteConnection::Mode::ReadOnly);
        QSet<QString> tables;
        Statement list = connection.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (list.step())
            tables.insert(list.text(0));
        report.readable = true;
        report.schemaVersion = connection.userVersion();

        report.isLumidexDatabase = true;
        for (const QString& table : cardTables()) {
            if (!tables.contains(table)) {
                report.isLumidexDatabase = false;
                report.error = QStringLiteral("not a Lumidex database (no table %1)").arg(table);
            }
        }

        Statement check = connection.prepare(fullCheck ? QStringLiteral("PRAGMA integrity_check")
                                                       : QStringLiteral("PRAGMA quick_check"));
        QStringList answers;
        while (check.step())
            answers << check.text(0);
        report.integrity = answers.join(QStringLiteral("; "));
        report.integrityOk = report.integrity == QLatin1String("ok");
        if (!report.integrityOk && report.error.isEmpty())
            report.error = QStringLiteral("integrity check failed: ") + report.integrity;

        if (report.isLumidexDatabase) {
            report.cards = countRows(connection, tables, QStringLiteral("meta_card_rows"));
            report.tags = countRows(connection, tables, QStringLiteral("tag_rows"));
            report.projects = countRows(connection, tables, QStringLiteral("project_rows"));
            report.trash = countRows(connection, tables, QStringLiteral("meta_card_trash_rows"));
        }
    } catch (const std::exception& error) {
        report.readable = false;
        report.isLumidexDatabase = false;
        report.error = QString::fromUtf8(error.what());
    }
    return report;
}

}  // namespace lumidex
