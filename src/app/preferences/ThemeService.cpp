#include "ThemeService.h"

#include "Preferences.h"
#include "core/storage/KeyValueStore.h"

namespace lumidex::ThemeService {

namespace {
const QString themeKey = QStringLiteral("user_theme_mode");
}

QString themeModeToStr(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::System: return QStringLiteral("system");
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

ThemeMode strToThemeMode(const QString& text) {
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (themeModeToStr(mode) == text)
            return mode;
    }
    return ThemeMode::System;
}

ThemeMode userThemeMode(const KeyValueStore& store) {
    const auto stored = store.readString(themeKey);
    return stored ? strToThemeMode(*stored) : ThemeMode::Dark;
}

void saveThemeMode(KeyValueStore& store, ThemeMode mode) {
    store.write(themeKey, themeModeToStr(mode));
    preferences::persistInBackground(store);
}

}  // namespace lumidex::ThemeService
