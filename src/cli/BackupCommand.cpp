// lumidex-cli backup export [FILE] [--force] | backup import FILE [--yes] [--force]
#include "CardStore.h"
#include "CliCommand.h"
#include "RunningWindow.h"

#include "core/services/DatabaseService.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace lumidex::cli {
namespace {

const QString kUsage =
    QStringLiteral("backup export [FILE] [--force] | backup import FILE [--yes] [--force]");

qint64 liveCardCount(MyDatabase& db) {
    return db
        .run([](DbSession& s) {
            Statement count =
                s.connection().prepare(QStringLiteral("SELECT count(*) FROM meta_card_rows"));
            return count.step() ? count.integer(0) : 0;
        })
        .result();
}

int exportBackup(const Options& options) {
    options.expectPositional(1, 2, kUsage);
    const QString target = options.positional().size() > 1
                               ? options.positional().at(1)
                               : QDir::current().filePath(DatabaseService::backupFileName());
    refuseExistingTarget(target, options);
    CardStore store;
    DatabaseService::exportDatabaseTo(target, store.db).waitForFinished();
    printLine(QStringLiteral("exported ") + QString::number(liveCardCount(store.db)) +
              QStringLiteral(" cards to ") + QFileInfo(target).absoluteFilePath());
    return 0;
}

// A terminal is asked; anything else must say --yes.
bool confirmed(const QString& question) {
    if (!isatty(STDIN_FILENO))
        return false;
    std::fputs(question.toUtf8().constData(), stderr);
    std::fputs(" [y/N] ", stderr);
    std::fflush(stderr);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int importBackup(const Options& options) {
    options.expectPositional(2, 2, kUsage);
    if (refusedUnderRunningWindow(options))
        return 1;
    const QString path = options.positional().at(1);
    CardStore store;
    const RestorePreparation preparation = DatabaseService::prepareRestore(path, store.db).result();
    if (preparation.outcome == RestoreOutcome::LiveDatabase) {
        printError(path + QStringLiteral(": is the database in use; nothing to import"));
        return 1;
    }
    if (!preparation.ready()) {
        printError(path + QStringLiteral(": ") + preparation.messageKey() + QStringLiteral(" (") +
                   preparation.detail + QLatin1Char(')'));
        return 1;
    }
    const RestoreCandidate& candidate = *preparation.candidate;
    QString live;
    try {
        live =
            QStringLiteral("the %1 cards of %2").arg(liveCardCount(store.db)).arg(store.db.path());
    } catch (const DatabaseDamagedError&) {
        live = QStringLiteral("the damaged database %1").arg(store.db.path());
    }
    const QString question = QStringLiteral("Replace %1 with the %2 cards of %3?")
                                 .arg(live)
                                 .arg(candidate.cards)
                                 .arg(path);
    if (!options.flag(QStringLiteral("--yes")) && !confirmed(question)) {
        printError(QStringLiteral("import not confirmed; nothing changed (use --yes to confirm)"));
        return 1;
    }
    const QString kept = DatabaseService::restorePrepared(candidate, store.db).result();
    printLine(QStringLiteral("imported %1 cards from %2; the previous database is kept as %3")
                  .arg(candidate.cards)
                  .arg(path, kept));
    return 0;
}

int runBackup(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--yes"), QStringLiteral("--force")});
        const QString action = options.positional().value(0);
        if (action == QLatin1String("export"))
            return exportBackup(options);
        if (action == QLatin1String("import"))
            return importBackup(options);
        throw UsageError(QStringLiteral("usage: ") + kUsage);
    });
}

const CommandRegistration registration(
    {QStringLiteral("backup"),
     QStringLiteral("backup export [FILE] [--force]  copy the database to FILE (default "
                    "lumidex_<time>.db);\n"
                    "                          an existing FILE is replaced only with --force\n"
                    "  backup import FILE [--yes] [--force]  restore from FILE after checking it;\n"
                    "                          --force also while a window has the database open"),
     runBackup});

} // namespace
} // namespace lumidex::cli
