#pragma once

#include <QObject>
#include <QQmlEngine>

namespace lumidex {

// The restartable root: restart() discards the whole interface below it
// (every screen and screen controller) and builds it anew from MyApp, which
// re-reads its settings. Services and process-wide state survive.
class AppRoot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int key READ key NOTIFY keyChanged)
public:
    static AppRoot& instance();
    static AppRoot* create(QQmlEngine*, QJSEngine*);

    int key() const { return m_key; }
    Q_INVOKABLE void restart();

signals:
    void keyChanged();

private:
    AppRoot() = default;
    int m_key = 0;
};

}  // namespace lumidex
