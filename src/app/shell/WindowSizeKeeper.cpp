/*
 * Coalesces window resize reports. Each positive size replaces the pending one and restarts a 300
 * ms single-shot timer whose timeout calls flush. flush writes the last pending size through
 * LocalConfigService and has preferences persist the store in the background. It can also be
 * called directly on close.
 */
#include "WindowSizeKeeper.h"

#include "QmlSingleton.h"
#include "app/preferences/Preferences.h"
#include "core/storage/KeyValueStore.h"
#include "core/storage/LocalConfigService.h"
#include "core/util/Logger.h"

namespace lumidex {

namespace {
WindowSizeKeeper* g_keeper = nullptr;
}

WindowSizeKeeper::WindowSizeKeeper(KeyValueStore& store, QObject* parent)
    : QObject(parent), m_store(store) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(300);
    connect(&m_debounce, &QTimer::timeout, this, &WindowSizeKeeper::flush);
}

WindowSizeKeeper& WindowSizeKeeper::instance() {
    Q_ASSERT(g_keeper);
    return *g_keeper;
}

void WindowSizeKeeper::setInstance(WindowSizeKeeper* keeper) { g_keeper = keeper; }

WindowSizeKeeper* WindowSizeKeeper::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

void WindowSizeKeeper::windowResized(qreal width, qreal height) {
    // Sizes with a zero or negative side are ignored and leave any pending size as it is.
    if (width <= 0 || height <= 0)
        return;
    m_pending = QSizeF(width, height);
    m_debounce.start();
}

void WindowSizeKeeper::flush() {
    // Once a size has been written it is cleared, so a flush on close after the timer has fired
    // writes nothing again.
    if (m_pending.isEmpty())
        return;
    // Stopping the timer keeps a direct flush from being followed by a second, empty one.
    m_debounce.stop();
    logger().info(QStringLiteral("Window size: "),
                  {{"width", QString::number(m_pending.width())},
                   {"height", QString::number(m_pending.height())}});
    LocalConfigService(m_store).writeWindowSize(m_pending);
    m_pending = {};
    preferences::persistInBackground(m_store);
}

}  // namespace lumidex
