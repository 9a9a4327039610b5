// lumidex-cli cloud configure|backup|list|restore: the WebDAV cloud backup
// for scheduled jobs, with the application's stored settings and keychain.
#include "CardStore.h"
#include "CliCommand.h"
#include "PasswordInput.h"
#include "RunningWindow.h"

#include "core/storage/KeyValueStore.h"
#include "core/webdav/SecretStore.h"
#include "core/webdav/SyncExceptions.h"
#include "core/webdav/SyncService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace lumidex::cli {
namespace {

// This text is shown after "usage: " for every malformed cloud call.
const QString kUsage = QStringLiteral(
    "cloud configure --url URL --user NAME --password-stdin [--no-keychain] [--allow-http] | "
    "cloud backup|list [--password-stdin] | cloud restore NAME --yes [--force] [--password-stdin]");

// The service's continuations run on this thread: keep its events flowing.
template <class T> T wait(QFuture<T> future) {
    // Polls with processEvents instead of blocking in waitForFinished: continuations delivered as
    // events to this thread would otherwise never run, and the future would never finish. Each
    // pass waits up to 50 ms for new events.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The void case has no result to return; waitForFinished on the finished future rethrows a
    // stored exception.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Requires --url, a non-blank --user and --password-stdin. The positional check allows only the
// action word itself.
int configure(const Options& options) {
    options.expectPositional(1, 1, kUsage);
    const std::optional<QString> url = options.value(QStringLiteral("--url"));
    const std::optional<QString> user = options.value(QStringLiteral("--user"));
    if (!url || !user || user->trimmed().isEmpty() ||
        !options.flag(QStringLiteral("--password-stdin")))
        throw UsageError(QStringLiteral("usage: ") + kUsage);
    // Not even echoed back: the address may hold the password itself.
    if (addressHoldsCredentials(*url)) {
        printError(credentialsInAddressMessage());
        return 1;
    }
    // The password would cross the network readable by anyone on the way.
    if (sendsPasswordInClear(*url) && !options.flag(QStringLiteral("--allow-http")))
        throw UsageError(QStringLiteral("%1 sends the password unencrypted; use https:// or "
                                        "confirm with --allow-http")
                             .arg(redactedUrl(backupFolderUrl(*url))));
    // Values are trimmed so that pasted blanks do not enter the stored address or account.
    WebdavSyncConfig config;
    config.webdavHost = url->trimmed();
    config.webdavAccount = user->trimmed();
    // The password is read only after every check has passed, so a rejected call leaves standard
    // input unread.
    config.webdavPassword = readPasswordFromStandardInput();
    // Both branches save the settings and test the connection. A SyncException becomes one error
    // line and status 1 here instead of reaching guarded.
    try {
        if (options.flag(QStringLiteral("--no-keychain")))
            wait(SyncService::saveConfigAndTestWithoutKeychain(config));
        else
            wait(SyncService::saveConfigAndTest(config));
    } catch (const SyncException& error) {
        printError(error.text());
        return 1;
    }
    // The address is printed through redactedUrl.
    printLine(QStringLiteral("connection succeeded: ") + redactedUrl(config.realWebdavHost()));
    return 0;
}

// Any std::exception from the listing becomes one line and status 1. Each entry prints as name,
// local time and size, separated by tabs, with "-" for a missing time or a negative size.
int list() {
    QList<WebdavEntry> files;
    try {
        files = wait(SyncService::listBackupFiles());
    } catch (const std::exception& error) {
        printError(QStringLiteral("Failed to connect cloud backup service: ") +
                   QString::fromUtf8(error.what()));
        return 1;
    }
    for (const WebdavEntry& file : files) {
        const QString time =
            file.mTime ? file.mTime->toLocalTime().toString(QStringLiteral("yy-MM-dd HH:mm:ss"))
                       : QStringLiteral("-");
        printLine(file.name + QLatin1Char('\t') + time + QLatin1Char('\t') +
                  (file.size >= 0 ? QString::number(file.size) : QStringLiteral("-")));
    }
    return 0;
}

int runCloud(const QStringList& args) {
    return guarded([&] {
        // One option set is parsed for every action, so, for example, list accepts --url without
        // complaint and ignores it.
        const Options options(args, {QStringLiteral("--url"), QStringLiteral("--user")},
                              {QStringLiteral("--password-stdin"), QStringLiteral("--no-keychain"),
                               QStringLiteral("--yes"), QStringLiteral("--allow-http"),
                               QStringLiteral("--force")});
        // value(0) gives an empty string when no action is given, which then fails the check
        // below.
        const QString action = options.positional().value(0);
        if (action != QLatin1String("configure") && action != QLatin1String("backup") &&
            action != QLatin1String("list") && action != QLatin1String("restore"))
            throw UsageError(QStringLiteral("usage: ") + kUsage);
        // Before the password is read or the server asked.
        if (action == QLatin1String("restore") && refusedUnderRunningWindow(options))
            return 1;
        // CardStore requires an existing database file, even for configure.
        CardStore store;
        // The handlers are connected before setup and before any service call, so the service's
        // announcements reach standard error throughout the run.
        QObject::connect(&SyncService::instance(), &SyncService::failureAnnounced,
                         [](const QString& key) { printError(key); });
        QObject::connect(&SyncService::instance(), &SyncService::keychainUnavailable, [] {
            printError(QStringLiteral("no keychain: the password is kept for this run only"));
        });
        QObject::connect(&SyncService::instance(), &SyncService::addressPasswordDropped, [] {
            printError(QStringLiteral("the stored server address held a password; it was "
                                      "removed (give it with --password-stdin if needed)"));
        });
        // setup must come before any other SyncService call in this body.
        SyncService::setup(store.db, getStorage(), std::make_shared<KeychainSecretStore>());
        if (action == QLatin1String("configure"))
            return configure(options);
        // configure has already returned after reading its own password. For the other actions, a
        // password on standard input applies to this run only.
        if (options.flag(QStringLiteral("--password-stdin")))
            SyncService::usePasswordForThisRun(readPasswordFromStandardInput());
        if (action == QLatin1String("list")) {
            options.expectPositional(1, 1, kUsage);
            return list();
        }
        if (action == QLatin1String("backup")) {
            options.expectPositional(1, 1, kUsage);
            // A false result ends the command with status 1 and no line of its own here.
            if (!wait(SyncService::backupNow()))
                return 1;
            printLine(QStringLiteral("backed up to ") +
                      redactedUrl(SyncService::loadConfig()->realWebdavHost()));
            return 0;
        }
        // restore needs exactly two positional arguments: the action and NAME.
        options.expectPositional(2, 2, kUsage);
        // This is checked after the password is read but before the server is asked to restore
        // anything.
        if (!options.flag(QStringLiteral("--yes"))) {
            printError(QStringLiteral("restore not confirmed; nothing changed (use --yes)"));
            return 1;
        }
        // Only the name is set; the entry's other fields keep their defaults.
        WebdavEntry file;
        file.name = options.positional().at(1);
        if (!wait(SyncService::restoreBackupFile(file)))
            return 1;
        printLine(QStringLiteral("Restore successfully: ") + file.name);
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("cloud"),
     QStringLiteral(
         "cloud configure --url URL --user NAME --password-stdin [--no-keychain] [--allow-http]\n"
         "                           store the WebDAV settings and test them; URL holds no\n"
         "                           account or password, the password is read from\n"
         "                           standard input (a prompt without echo on a terminal)\n"
         "  cloud backup [--password-stdin]   upload a copy and rotate the old ones\n"
         "  cloud list [--password-stdin]     the copies on the server, newest first\n"
         "  cloud restore NAME --yes [--force] [--password-stdin]  replace the database by a\n"
         "                           copy; --force also while a window has the database open"),
     runCloud});

} // namespace
} // namespace lumidex::cli
