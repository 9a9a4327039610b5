#include "Language.h"

#include "core/storage/KeyValueStore.h"

namespace lumidex {

QLocale localeFromLanguage(const QString& language, const QLocale& device) {
    if (language == QStringLiteral("中文"))
        return QLocale(QLocale::Chinese, QLocale::China);
    if (language == QStringLiteral("English"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return device;
}

QLocale getLocale(const KeyValueStore& store, const QLocale& device) {
    return localeFromLanguage(store.readString(QStringLiteral("language")).value_or(QString()),
                              device);
}

bool isLocalOfZh(const QString& language, const QLocale& device) {
    return language == QStringLiteral("中文") || device.language() == QLocale::Chinese;
}

bool usesChineseTable(const QLocale& locale) {
    return locale.language() == QLocale::Chinese;
}

}  // namespace lumidex
