#include "FeatureToggle.h"

#include "app/shell/QmlSingleton.h"

namespace lumidex {

namespace {

FeatureToggle::Overrides& overrides() {
    static FeatureToggle::Overrides values;
    return values;
}

constexpr bool builtForMobile() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

constexpr bool builtForApple() {
#if defined(Q_OS_IOS) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

} // namespace

FeatureToggle& FeatureToggle::instance() {
    static FeatureToggle* toggle = new FeatureToggle;
    return *toggle;
}

FeatureToggle* FeatureToggle::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

bool FeatureToggle::isMobile() {
    return overrides().mobile.value_or(builtForMobile());
}

bool FeatureToggle::isDesktop() {
    return !isMobile();
}

bool FeatureToggle::isApple() {
    return overrides().apple.value_or(builtForApple());
}

bool FeatureToggle::improvedChinesePrivacy() {
    return overrides().chinesePrivacy.value_or(false);
}

void FeatureToggle::setOverrides(const Overrides& values) {
    overrides() = values;
    emit instance().changed();
}

} // namespace lumidex
