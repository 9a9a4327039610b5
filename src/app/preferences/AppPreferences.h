#pragma once

#include "ThemeService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QQmlEngine>

class QQmlEngine;

namespace lumidex {

class KeyValueStore;

// The device preferences as QML sees them: reading them at start, saving a
// change and applying it at once (theme, language) or on the next restart of
// the root (line counts).
class AppPreferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString themeMode READ themeMode WRITE setThemeMode NOTIFY themeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool chinese READ chinese NOTIFY languageChanged)
    Q_PROPERTY(int displayLines READ displayLines WRITE setDisplayLines NOTIFY linesChanged)
    Q_PROPERTY(int titleLines READ titleLines WRITE setTitleLines NOTIFY linesChanged)
    // A desktop adds 2 lines to the content shown on tiles.
    Q_PROPERTY(bool largeScreen READ largeScreen CONSTANT)
public:
    explicit AppPreferences(KeyValueStore& store, QObject* parent = nullptr);
    static AppPreferences& instance();
    static void setInstance(AppPreferences* preferences);
    static AppPreferences* create(QQmlEngine*, QJSEngine*);

    // Applies the stored language to `engine` (and every later change).
    void attach(QQmlEngine* engine);

    QString themeMode() const;
    void setThemeMode(const QString& mode);
    bool dark() const;
    QString language() const;
    void setLanguage(const QString& language);
    bool chinese() const;
    int displayLines() const;
    void setDisplayLines(int lines);
    int titleLines() const;
    void setTitleLines(int lines);
    bool largeScreen() const;

signals:
    void themeChanged();
    void languageChanged();
    void linesChanged();

private:
    KeyValueStore& m_store;
    QPointer<QQmlEngine> m_engine;
};

}  // namespace lumidex
