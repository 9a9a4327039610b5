/*
 * Brings the desktop application up in two stages. prepareProcess runs before the application
 * object exists and sets the style, the name and the process defaults. start then registers the
 * core and shell services, starts cloud sync, attaches database recovery to the database, queues
 * the leftover sweep, sets the application font and prepares the QML engine. Last, it builds the
 * root window at the stored size. The stopwatch handed to the constructor times everything up to
 * the point just before the interface is compiled.
 */
#include "AppShell.h"

#include "AppRoot.h"
#include "GlobalState.h"
#include "Navigation.h"
#include "UiMessages.h"
#include "WindowSizeKeeper.h"
#include "app/backup/DatabaseRecovery.h"
#include "app/cloud/CloudSyncState.h"
#include "app/fonts/AppFonts.h"
#include "app/home/HomeController.h"
#include "app/latex/LatexTypesetter.h"
#include "app/preferences/AppPreferences.h"
#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/services/CoreServices.h"
#include "core/services/LeftoverSweep.h"
#include "core/services/PlatformFiles.h"
#include "core/services/ShareReception.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/LocalConfigService.h"
#include "core/util/Background.h"
#include "core/util/Logger.h"
#include "core/util/ProcessSetup.h"
#include "core/util/ServiceRegistry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>

namespace lumidex {

AppShell::AppShell(QElapsedTimer stopwatch) : m_stopwatch(stopwatch) {}

void AppShell::prepareProcess() {
    applyProcessDefaults();
    QCoreApplication::setApplicationName(QStringLiteral("lumidex"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// Hours are not wrapped at 24; minutes and seconds are padded to two digits and the fraction to
// six microsecond digits. Example: 3725000000000 ns gives 3725000000 µs, which is 3725 s, printed
// as "1:02:05.000000".
QString AppShell::formatElapsed(qint64 nanoseconds) {
    const qint64 micros = nanoseconds / 1000;
    const qint64 seconds = micros / 1000000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

void AppShell::registerShellServices() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    // A registered HomeController shows that the shell services already exist, so a repeated call
    // keeps the existing instances instead of building a second set.
    if (registry.has<HomeController>())
        return;
    // Both objects are looked up rather than created, so registerCoreServices must have run first.
    KeyValueStore& store = registry.find<KeyValueStore>();
    auto& cards = registry.find<MetaCardRepository>();
    // Process-wide, like the core services: never disposed.
    auto* typesetter = new LatexTypesetter;
    // The typesetter is registered by reference, so the registry and the HomeController below
    // share this one instance.
    registry.put<LatexTypesetter>(*typesetter);
    registry.put<HomeController>(*new HomeController(cards, *typesetter));
    Navigation::setInstance(new Navigation(cards));
    AppPreferences::setInstance(new AppPreferences(store));
    WindowSizeKeeper::setInstance(new WindowSizeKeeper(store));
    // Calling instance() builds these function-local singletons now, before QML first asks for
    // them through create(). UiMessages' timers therefore belong to the thread that runs start.
    GlobalState::instance();
    UiMessages::instance();
    // The desktop's file dialogs are the views' own; shares arrive as
    // `--shared FILE` on the command line.
    registry.put<PlatformFiles>(PlatformFiles::headless());
    // The share reception is built from the files named on the command line at launch.
    registry.put<ShareReception>(*new ShareReception(
        ShareReception::launchFilesFromArguments(QCoreApplication::arguments())));
}

bool AppShell::start(QQmlApplicationEngine& engine) {
    getStorage();
    registerCoreServices();
    // The order is required: the shell services look up the store and the card repository that the
    // core services register.
    registerShellServices();
    // Once per process, whatever the root does later.
    CloudSyncState::instance().start();
    // Asked on the database thread; a damaged file turns the window into the
    // recovery screen instead of the card list.
    DatabaseRecovery::instance().attach(ServiceRegistry::instance().find<MyDatabase>());
    // What a killed run left behind (plaintext copies of the cards among it).
    runInBackground(sweepLeftoversAtStart);

    KeyValueStore& store = getStorage();
    // The size is read before the component exists, because it becomes the window's initial width
    // and height below.
    const QSizeF size = LocalConfigService(store).readWindowSize();
    // A missing font is only logged. Start-up continues, and the family name is still set as the
    // default font.
    if (!loadAppFonts())
        logger().error(QStringLiteral("application font missing"), {{"family", appFontFamily()}});
    QFont font(appFontFamily());
    QGuiApplication::setFont(font);

    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The provider is registered under LatexTypesetter::providerName() before Main.qml is
    // compiled, so image sources that use that provider name are served by the shared typesetter.
    engine.addImageProvider(LatexTypesetter::providerName(),
                            ServiceRegistry::instance().find<LatexTypesetter>().createImageProvider());
    AppPreferences::instance().attach(&engine);

    // This is measured just before the interface is compiled, so the printed time covers
    // everything since the stopwatch was started.
    printConsole(QStringLiteral("Initialize time:  ") + formatElapsed(m_stopwatch.nsecsElapsed()));

    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Lumidex/Main.qml")),
                            QQmlComponent::Asynchronous);
    // Compiling the interface may finish on the loader thread; start-up waits.
    if (component.isLoading()) {
        // One status change (from Loading to Ready or Error) quits this nested loop, and start
        // then continues.
        QEventLoop loading;
        QObject::connect(&component, &QQmlComponent::statusChanged, &loading, &QEventLoop::quit);
        loading.exec();
    }
    // Setting width and height at creation opens the window at the stored size. A component that
    // is not Ready yields no root.
    QObject* root = component.isReady()
                        ? component.createWithInitialProperties(
                              {{QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}})
                        : nullptr;
    if (!root) {
        // Each QML error is logged on its own, and the combined error string goes to the console.
        for (const QQmlError& error : component.errors())
            logger().error(QStringLiteral("interface not loaded"), {{"error", error.toString()}});
        printConsole(QStringLiteral("The interface could not be loaded: ") + component.errorString());
        return false;
    }
    // The engine owns the window, as it owns what load() creates.
    root->setParent(&engine);
    // A root that is not a QQuickWindow casts to null. It still stays parented to the engine, but
    // start then reports failure.
    m_window = qobject_cast<QQuickWindow*>(root);
    if (m_window) {
        m_window->show();
        m_window->requestActivate();
    }
    return m_window != nullptr;
}

}  // namespace lumidex
