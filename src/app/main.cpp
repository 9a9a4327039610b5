#include "app/links/DeepLinks.h"
#include "app/links/SecondStart.h"
#include "app/links/SingleInstance.h"
#include "app/settings/AppVersion.h"
#include "app/shell/AppShell.h"
#include "core/services/DatabaseService.h"
#include "core/storage/DatabaseLock.h"
#include "core/util/Logger.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    lumidex::AppShell::prepareProcess();

    // One window per database, decided before any window, service or database
    // work. Held until the process ends; the kernel drops it on a crash too.
    const QString databasePath = lumidex::DatabaseService::getDatabaseFilePath();
    lumidex::DatabaseLock lock(databasePath);
    if (!lock.tryAcquire()) {
        if (!lock.error().isEmpty()) {
            std::fprintf(stderr, "Lumidex cannot lock its database: %s\n",
                         qPrintable(lock.error()));
            return 1;
        }
        if (const std::optional<int> exitCode =
                lumidex::handOverToRunningWindow(argc, argv, lock, databasePath))
            return *exitCode;
    }

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationVersion(lumidex::buildVersion());
    const std::optional<QUrl> link = lumidex::linkFromArguments(QGuiApplication::arguments());

    // Listening before the interface loads: a start meanwhile waits for the
    // answer instead of finding no one.
    QString socketError;
    lumidex::SingleInstance instance(
        lumidex::SingleInstance::socketPathFor(databasePath, &socketError));
    if (!socketError.isEmpty())
        lumidex::logger().error(QStringLiteral("no hand-over folder"), {{"error", socketError}});
    instance.listen();

    QQmlApplicationEngine engine;
    lumidex::AppShell shell(stopwatch);
    if (!shell.start(engine))
        return 1;
    QQuickWindow* window = shell.window();
    QObject::connect(&instance, &lumidex::SingleInstance::messageReceived, window,
                     [window](const QString& received) {
                         window->show();
                         window->raise();
                         window->requestActivate();
                         if (!received.isEmpty())
                             lumidex::handleDeepLink(QUrl(received, QUrl::StrictMode));
                     });
    lumidex::DeepLinkService& links = lumidex::DeepLinkService::instance();
    links.setInitialLink(link);
    links.handleInitialLink();
    instance.deliver();
    return QGuiApplication::exec();
}
