#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

class QQmlEngine;

namespace lumidex {

// The translation table: English texts are the keys, compared exactly (case
// and trailing spaces matter), whatever the Qt context they are written in.
// Keys without a row show as they are.
class MessagesTranslator : public QTranslator {
public:
    MessagesTranslator();
    bool loaded() const { return m_loaded; }
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return !m_loaded; }

private:
    QTranslator m_table;
    bool m_loaded = false;
};

namespace Messages {

// The key in the current language, with "@name" placeholders filled.
QString tr(const QString& key, const QHash<QString, QString>& params = {});
// Installs the Chinese table for a Chinese locale (any country), removes it
// otherwise, and re-evaluates the QML texts of `engine` at once.
void applyLocale(const QLocale& locale, QQmlEngine* engine);
bool chineseActive();

}  // namespace Messages
}  // namespace lumidex
