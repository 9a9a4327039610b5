#include "AppPreferences.h"

#include "Language.h"
#include "Messages.h"
#include "Preferences.h"
#include "app/shell/GlobalState.h"
#include "app/shell/QmlSingleton.h"
#include "core/storage/KeyValueStore.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace lumidex {

namespace {
AppPreferences* g_preferences = nullptr;
}

AppPreferences::AppPreferences(KeyValueStore& store, QObject* parent)
    : QObject(parent), m_store(store) {}

AppPreferences& AppPreferences::instance() {
    Q_ASSERT(g_preferences);
    return *g_preferences;
}

void AppPreferences::setInstance(AppPreferences* preferences) { g_preferences = preferences; }

AppPreferences* AppPreferences::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

void AppPreferences::attach(QQmlEngine* engine) {
    m_engine = engine;
    Messages::applyLocale(getLocale(m_store), engine);
}

QString AppPreferences::themeMode() const {
    return ThemeService::themeModeToStr(ThemeService::userThemeMode(m_store));
}

void AppPreferences::setThemeMode(const QString& mode) {
    const ThemeMode parsed = ThemeService::strToThemeMode(mode);
    if (ThemeService::themeModeToStr(parsed) == themeMode())
        return;
    ThemeService::saveThemeMode(m_store, parsed);
    GlobalState::instance().notifyThemeModeChanged();
    emit themeChanged();
}

bool AppPreferences::dark() const {
    switch (ThemeService::userThemeMode(m_store)) {
    case ThemeMode::Dark: return true;
    case ThemeMode::Light: return false;
    case ThemeMode::System: break;
    }
    // The desktop's own palette tells whether it is dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QString AppPreferences::language() const { return preferences::getStoredLanguage(m_store); }

void AppPreferences::setLanguage(const QString& language) {
    if (!preferences::languageChoices().contains(language) || language == this->language())
        return;
    preferences::saveLanguage(m_store, language);
    Messages::applyLocale(localeFromLanguage(language), m_engine);
    emit languageChanged();
}

bool AppPreferences::chinese() const { return Messages::chineseActive(); }

int AppPreferences::displayLines() const {
    return preferences::getStoredDisplayCardLines(m_store);
}

void AppPreferences::setDisplayLines(int lines) {
    if (!preferences::displayLineChoices().contains(lines) || lines == displayLines())
        return;
    preferences::saveDisplayCardLine(m_store, lines);
    emit linesChanged();
}

int AppPreferences::titleLines() const { return preferences::getStoredCardTitleLines(m_store); }

void AppPreferences::setTitleLines(int lines) {
    if (!preferences::titleLineChoices().contains(lines) || lines == titleLines())
        return;
    preferences::saveCardTitleLines(m_store, lines);
    emit linesChanged();
}

bool AppPreferences::largeScreen() const {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return false;
#else
    return true;
#endif
}

}  // namespace lumidex
