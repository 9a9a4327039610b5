#include "Messages.h"

#include "Language.h"
#include "core/util/Logger.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace lumidex {

namespace {

// The table's single context in the .ts file.
constexpr const char* tableContext = "Messages";

MessagesTranslator& chineseTable() {
    static MessagesTranslator* translator = new MessagesTranslator;
    return *translator;
}

bool& installed() {
    static bool value = false;
    return value;
}

}  // namespace

MessagesTranslator::MessagesTranslator() {
    m_loaded = m_table.load(QStringLiteral(":/i18n/lumidex_zh_CN.qm"));
    if (!m_loaded)
        logger().error(QStringLiteral("translation table not loaded"), {{"locale", "zh_CN"}});
}

QString MessagesTranslator::translate(const char*, const char* sourceText, const char*,
                                      int) const {
    return m_table.translate(tableContext, sourceText);
}

namespace Messages {

QString tr(const QString& key, const QHash<QString, QString>& params) {
    QString text = QCoreApplication::translate(tableContext, key.toUtf8().constData());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        text.replace(QLatin1Char('@') + it.key(), it.value());
    return text;
}

void applyLocale(const QLocale& locale, QQmlEngine* engine) {
    const bool chinese = usesChineseTable(locale);
    if (chinese && !installed())
        installed() = QCoreApplication::installTranslator(&chineseTable());
    else if (!chinese && installed())
        installed() = !QCoreApplication::removeTranslator(&chineseTable());
    QLocale::setDefault(locale);
    if (engine) {
        engine->setUiLanguage(locale.name());
        engine->retranslate();
    }
}

bool chineseActive() { return installed(); }

}  // namespace Messages
}  // namespace lumidex
