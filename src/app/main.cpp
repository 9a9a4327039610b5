#include "app/links/DeepLinks.h"
#include "app/links/SingleInstance.h"
#include "app/settings/AppVersion.h"
#include "app/shell/AppShell.h"
#include "core/services/DatabaseService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char** argv) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    lumidex::AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationVersion(lumidex::buildVersion());

    // `lumidex URL`: a running instance on the same database gets the link
    // (or, without one, comes to the front) and this start ends there.
    const std::optional<QUrl> link = lumidex::linkFromArguments(QGuiApplication::arguments());
    const QString message = link ? link->toString(QUrl::FullyEncoded) : QString();
    lumidex::SingleInstance instance(
        lumidex::SingleInstance::serverName(lumidex::DatabaseService::getDatabaseFilePath()));
    if (instance.handOff(message) || (!instance.listen() && instance.handOff(message)))
        return 0;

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
    return QGuiApplication::exec();
}
