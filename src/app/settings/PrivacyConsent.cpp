#include "PrivacyConsent.h"

#include "FeatureToggle.h"
#include "app/preferences/Preferences.h"
#include "app/shell/QmlSingleton.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace lumidex {

namespace {

std::function<void()>& quitOverride() {
    static std::function<void()> quit;
    return quit;
}

} // namespace

PrivacyConsent::PrivacyConsent() {
    connect(&FeatureToggle::instance(), &FeatureToggle::changed, this,
            &PrivacyConsent::mayAskChanged);
}

PrivacyConsent& PrivacyConsent::instance() {
    static PrivacyConsent* consent = new PrivacyConsent;
    return *consent;
}

PrivacyConsent* PrivacyConsent::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

KeyValueStore& PrivacyConsent::store() const {
    return ServiceRegistry::instance().find<KeyValueStore>();
}

bool PrivacyConsent::approved() const {
    return !store().readString(approveKey).value_or(QString()).isEmpty();
}

bool PrivacyConsent::mayAsk() const {
    // The toggle first: with it off the store is not even read.
    return FeatureToggle::improvedChinesePrivacy() && !m_shown && !approved();
}

bool PrivacyConsent::showPrivacyPopupIfNotApprove() {
    if (!mayAsk())
        return false;
    m_shown = true;
    emit mayAskChanged();
    return true;
}

void PrivacyConsent::askAfterFrames(QQuickItem* homeList) {
    if (!homeList || !mayAsk())
        return;
    auto onWindow = [this, homeList](QQuickWindow* window) {
        if (!window)
            return;
        auto frames = std::make_shared<QMetaObject::Connection>();
        // afterAnimating: once per frame, on this thread.
        *frames = connect(window, &QQuickWindow::afterAnimating, homeList, [this, frames] {
            if (showPrivacyPopupIfNotApprove())
                emit popupRequested();
            if (!mayAsk())
                disconnect(*frames);
        });
    };
    if (homeList->window())
        onWindow(homeList->window());
    else
        connect(homeList, &QQuickItem::windowChanged, this, onWindow, Qt::SingleShotConnection);
}

void PrivacyConsent::approve() {
    store().write(approveKey, QStringLiteral("1"));
    // On disk at once: a consent lost to a crash would be asked again.
    preferences::persistInBackground(store());
    emit mayAskChanged();
}

void PrivacyConsent::refuseAndQuit() {
    logger().info(QStringLiteral("privacy consent refused, quitting"));
    if (quitOverride())
        quitOverride()();
    else
        QCoreApplication::quit();
}

void PrivacyConsent::setQuitForTesting(std::function<void()> quit) {
    quitOverride() = std::move(quit);
}

void PrivacyConsent::resetForTesting() {
    instance().m_shown = false;
    emit instance().mayAskChanged();
}

} // namespace lumidex
