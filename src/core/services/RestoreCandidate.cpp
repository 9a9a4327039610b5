/*
 * Turns a file the user chose into a restore candidate without touching the live database.
 * prepareRestore refuses the live file and any unreadable or empty file, then copies the bytes
 * through the open handle into a new scratch folder. inspectCopy checks the tables, integrity and
 * version of that copy, upgrades it in place, then builds a fresh database from the current schema
 * holding only our tables and columns. Each refusal is a RestorePreparation carrying an outcome
 * and a detail. When the outcome is Ready, the candidate carries row counts and a ScratchFile that
 * keeps the scratch folder alive. Every attempt is logged.
 */
#include "RestoreCandidate.h"

#include "DatabaseFileCheck.h"
#include "DatabaseService.h"
#include "core/db/Schema.h"
#include "core/db/SqliteConnection.h"
#include "core/db/Transaction.h"
#include "core/util/Logger.h"

#include <QFile>
#include <QSet>

#include <sqlite3.h>

namespace lumidex {

namespace {

// The candidate is left default-constructed; only the outcome and the detail are set.
RestorePreparation refuse(RestoreOutcome outcome, const QString& detail) {
    RestorePreparation result;
    result.outcome = outcome;
    result.detail = detail;
    return result;
}

// Only tables are listed; views, triggers and indexes are excluded.
QSet<QString> tableNamesOf(SqliteConnection& connection) {
    QSet<QString> names;
    Statement list =
        connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (list.step())
        names.insert(list.text(0));
    return names;
}

// A table with no result row counts 0. The name is joined in unquoted; the callers below pass
// fixed names.
qint64 countRows(SqliteConnection& connection, const QString& table) {
    Statement count = connection.prepare(QStringLiteral("SELECT count(*) FROM ") + table);
    return count.step() ? count.integer(0) : 0;
}

// Every table and column the application reads, so that a file which only
// looks upgraded is refused before it replaces anything.
void requireCurrentTables(SqliteConnection& connection) {
    const QSet<QString> tables = tableNamesOf(connection);
    // Visits each single-bit Table value from 1 up to ConfigRows, doubling each step; with a
    // ConfigRows of 8 the loop checks 1, 2, 4 and 8.
    for (quint16 bit = 1; bit <= quint16(Table::ConfigRows); bit <<= 1) {
        const TableInfo& info = schema::tableInfo(Table(bit));
        if (!tables.contains(info.name))
            throw std::runtime_error(("no table " + info.name).toStdString());
        QSet<QString> columns;
        Statement list =
            connection.prepare(QStringLiteral("PRAGMA table_info(") + info.name + QLatin1Char(')'));
        while (list.step())
            columns.insert(list.text(list.columnIndex(QStringLiteral("name"))));
        for (const ColumnInfo& column : info.columns) {
            if (!columns.contains(column.name))
                throw std::runtime_error(
                    QStringLiteral("no column %1.%2").arg(info.name, column.name).toStdString());
        }
    }
}

// Copies from the open handle, so the copy holds the bytes of the file that
// was opened even if the name is replaced meanwhile.
QString copyInto(QFile& source, const ScratchDir& scratch) {
    const QString path = scratch.filePath(QStringLiteral("candidate.db"), true);
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(target.errorString().toStdString());
    // Copies in 1 MiB chunks; a read that returns 0 means the end of the source.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            throw std::runtime_error(
                ("cannot read the file: " + source.errorString()).toStdString());
        if (n == 0)
            break;
        if (target.write(buffer.constData(), n) != n)
            throw std::runtime_error(
                ("cannot write the private copy: " + target.errorString()).toStdString());
    }
    if (!target.flush())
        throw std::runtime_error(
            ("cannot write the private copy: " + target.errorString()).toStdString());
    return path;
}

QString quoted(const QString& name) {
    // Inner double quotes are doubled: a"b becomes "a""b", so any name is usable as an identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Triggers would fire during the upgrade, and a view may stand where one of
// our tables is to be created; neither is ever copied, so they go first.
void dropTriggersAndViews(SqliteConnection& connection) {
    // The names are collected first and dropped only after the listing statement is gone, so
    // sqlite_master is not changed while it is being stepped. toUpper gives TRIGGER or VIEW for
    // the DROP statement.
    QList<std::pair<QString, QString>> entities;
    {
        Statement list = connection.prepare(QStringLiteral(
            "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view')"));
        while (list.step())
            entities.append({list.text(0).toUpper(), list.text(1)});
    }
    for (const auto& [type, name] : entities)
        connection.executeScript(QStringLiteral("DROP %1 IF EXISTS %2").arg(type, quoted(name)));
}

// Rows that our schema takes but the application does not.
class RuleBreak : public std::runtime_error {
public:
    explicit RuleBreak(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Builds `freshPath` from nothing with our own schema and copies into it the
// rows of our tables, only our columns, in one transaction. Our NOT NULL
// columns, primary keys and unique indexes refuse what breaks them
// (DatabaseError with SQLITE_CONSTRAINT); a title held by two cards is
// refused as a RuleBreak.
void copyRowsInto(const QString& freshPath, const QString& candidatePath) {
    SqliteConnection fresh(freshPath);
    // On the empty file, createOrUpgrade builds the current schema, so the NOT NULL columns, keys
    // and unique indexes of our own schema are the ones in force.
    schema::createOrUpgrade(fresh);
    {
        Statement attach = fresh.prepare(QStringLiteral("ATTACH DATABASE ?1 AS candidate"));
        // The path is bound as a parameter, so it needs no quoting.
        attach.bind(1, candidatePath);
        attach.execute();
    }
    {
        Transaction transaction(fresh);
        for (quint16 bit = 1; bit <= quint16(Table::ConfigRows); bit <<= 1) {
            const TableInfo& info = schema::tableInfo(Table(bit));
            QStringList columns;
            for (const ColumnInfo& column : info.columns)
                columns << quoted(column.name);
            const QString list = columns.join(QStringLiteral(", "));
            // The same column list is used on both sides, so the values line up. Extra columns in
            // the candidate are left out, and requireCurrentTables has already checked that ours
            // exist there.
            fresh.executeScript(
                QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM candidate.%1")
                    .arg(quoted(info.name), list));
        }
        Statement duplicate = fresh.prepare(QStringLiteral(
            "SELECT title FROM main.meta_card_rows GROUP BY title HAVING count(*) > 1 LIMIT 1"));
        // The duplicate check runs after every insert and before the commit, so a commit is
        // reached only when no title repeats.
        if (duplicate.step())
            throw RuleBreak(
                QStringLiteral("more than one card has the title \"%1\"").arg(duplicate.text(0)));
        duplicate.reset();
        transaction.commit();
    }
    fresh.executeScript(QStringLiteral("DETACH DATABASE candidate"));
}

RestorePreparation inspectCopy(const QString& copyPath,
                               const std::shared_ptr<ScratchDir>& scratch) {
    // Keeps the version from before the upgrade, so the candidate reports the backup's own schema
    // version and refusals name it.
    int version = 0;
    {
        SqliteConnection connection(copyPath);
        QSet<QString> tables;
        try {
            tables = tableNamesOf(connection);
            version = connection.userVersion();
        } catch (const DatabaseError& error) {
            return refuse(RestoreOutcome::NotLumidex, QString::fromUtf8(error.what()));
        }
        // Each table name that cardTables lists must be present before anything further is
        // checked.
        for (const QString& table : cardTables()) {
            if (!tables.contains(table))
                return refuse(RestoreOutcome::NotLumidex,
                              QStringLiteral("not a Lumidex database (no table %1)").arg(table));
        }
        const QString integrity = connection.quickCheck();
        if (integrity != QLatin1String("ok"))
            return refuse(RestoreOutcome::Damaged,
                          QStringLiteral("integrity check failed: ") + integrity);
        // A newer version is refused before any upgrade: a file at version 9 with a kVersion of 7
        // gives TooNew.
        if (version > schema::kVersion)
            return refuse(RestoreOutcome::TooNew,
                          QStringLiteral("schema version %1 is newer than %2")
                              .arg(version)
                              .arg(schema::kVersion));

        // The copy is only read from below; its journal mode does not matter,
        // but a copy in WAL mode would leave files beside it.
        connection.executeScript(QStringLiteral("PRAGMA journal_mode = DELETE"));
        dropTriggersAndViews(connection);
        try {
            // The upgrade runs on the private copy only. Any exception, requireCurrentTables'
            // included, gives CannotUpgrade with the original version.
            schema::createOrUpgrade(connection);
            requireCurrentTables(connection);
            if (connection.userVersion() != schema::kVersion)
                throw std::runtime_error("schema version unchanged by the upgrade");
        } catch (const std::exception& error) {
            return refuse(RestoreOutcome::CannotUpgrade,
                          QStringLiteral("cannot upgrade schema version %1: %2")
                              .arg(version)
                              .arg(QString::fromUtf8(error.what())));
        }
    }

    // The connection to the copy was closed at the end of the block above. The fresh database
    // reads the copy through ATTACH.
    const QString freshPath = scratch->filePath(QStringLiteral("restore.db"), true);
    try {
        copyRowsInto(freshPath, copyPath);
    } catch (const RuleBreak& error) {
        return refuse(RestoreOutcome::BreaksRules, QString::fromUtf8(error.what()));
    } catch (const DatabaseError& error) {
        // Other database errors are rethrown, and prepareRestore reports them as Damaged.
        if (error.code() == SQLITE_CONSTRAINT)
            return refuse(RestoreOutcome::BreaksRules, QString::fromUtf8(error.what()));
        throw;
    }
    // Only the new database goes on; the copy may be as large again.
    QFile::remove(copyPath);

    // Opened read-only, because the counts only read.
    SqliteConnection connection(freshPath, SqliteConnection::Mode::ReadOnly);
    RestorePreparation result;
    result.outcome = RestoreOutcome::Ready;
    RestoreCandidate candidate;
    candidate.schemaVersion = version;
    candidate.cards = countRows(connection, QStringLiteral("meta_card_rows"));
    candidate.tags = countRows(connection, QStringLiteral("tag_rows"));
    candidate.projects = countRows(connection, QStringLiteral("project_rows"));
    candidate.trash = countRows(connection, QStringLiteral("meta_card_trash_rows"));
    // The ScratchFile shares ownership of the scratch folder, so the folder lasts as long as any
    // copy of the candidate.
    candidate.copy = ScratchFile(scratch, freshPath);
    result.candidate = candidate;
    return result;
}

} // namespace

QString RestorePreparation::messageKey() const {
    // Ready and LiveDatabase give an empty key; Empty and NotLumidex share one key. The return
    // after the switch is reached only for a value outside the enumeration.
    switch (outcome) {
    case RestoreOutcome::Ready:
    case RestoreOutcome::LiveDatabase:
        return {};
    case RestoreOutcome::Empty:
    case RestoreOutcome::NotLumidex:
        return QStringLiteral("Not valid backup file of lumidex");
    case RestoreOutcome::Damaged:
        return QStringLiteral("The backup file is damaged");
    case RestoreOutcome::TooNew:
        return QStringLiteral("The backup comes from a newer version of Lumidex");
    case RestoreOutcome::CannotUpgrade:
        return QStringLiteral("The backup cannot be upgraded to this version");
    case RestoreOutcome::BreaksRules:
        return QStringLiteral("The backup holds cards that break the rules of Lumidex");
    case RestoreOutcome::Unreadable:
        return QStringLiteral("Cannot read the backup file");
    case RestoreOutcome::Failed:
        return QStringLiteral("Failed to import the backup");
    }
    return {};
}

RestorePreparation prepareRestore(const QString& path, const QString& liveDatabasePath) {
    // Checked before opening, so the live database is refused even under another name or through a
    // link.
    if (DatabaseService::isDatabaseFile(path, liveDatabasePath))
        return refuse(RestoreOutcome::LiveDatabase, QStringLiteral("the database in use"));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return refuse(RestoreOutcome::Unreadable, source.errorString());
    // The size is taken from the open handle, the same file that is copied below.
    if (source.size() == 0)
        return refuse(RestoreOutcome::Empty, QStringLiteral("empty file"));

    std::shared_ptr<ScratchDir> scratch;
    QString copyPath;
    try {
        // The scratch folder is made only after the cheap checks pass; a failure to create or fill
        // it gives Failed.
        scratch = std::make_shared<ScratchDir>();
        copyPath = copyInto(source, *scratch);
    } catch (const std::exception& error) {
        return refuse(RestoreOutcome::Failed, QString::fromUtf8(error.what()));
    }
    // Every later step reads only the private copy.
    source.close();

    RestorePreparation result;
    try {
        result = inspectCopy(copyPath, scratch);
    } catch (const DatabaseError& error) {
        // Anything SQLite cannot read through is not a backup we can trust.
        result = refuse(RestoreOutcome::Damaged, QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        result = refuse(RestoreOutcome::Failed, QString::fromUtf8(error.what()));
    }
    // The outcome is logged as its integer value, together with the detail.
    logger().info(QStringLiteral("restore candidate"),
                  {{"path", path},
                   {"outcome", QString::number(int(result.outcome))},
                   {"detail", result.detail}});
    return result;
}

} // namespace lumidex
