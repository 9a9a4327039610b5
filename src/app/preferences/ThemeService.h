#pragma once

#include <QString>

namespace lumidex {

class KeyValueStore;

enum class ThemeMode { System, Light, Dark };

// The theme modes and their stored names under "user_theme_mode".
namespace ThemeService {

QString themeModeToStr(ThemeMode mode);
// System for a text that names no mode.
ThemeMode strToThemeMode(const QString& text);
// Dark when nothing is stored.
ThemeMode userThemeMode(const KeyValueStore& store);
void saveThemeMode(KeyValueStore& store, ThemeMode mode);

}  // namespace ThemeService
}  // namespace lumidex
