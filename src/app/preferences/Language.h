#pragma once

#include <QLocale>
#include <QString>

namespace lumidex {

class KeyValueStore;

// "中文" gives zh_CN, "English" en_US, anything else the device's locale.
QLocale localeFromLanguage(const QString& language, const QLocale& device = QLocale::system());
// The locale of the stored "language" value, taken as it is.
QLocale getLocale(const KeyValueStore& store, const QLocale& device = QLocale::system());
// True for the setting "中文", otherwise whether the device speaks Chinese.
bool isLocalOfZh(const QString& language, const QLocale& device = QLocale::system());
// Whether texts in this locale come from the Chinese table (any country).
bool usesChineseTable(const QLocale& locale);

}  // namespace lumidex
