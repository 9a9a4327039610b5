#pragma once

#include <QObject>
#include <QSizeF>
#include <QTimer>
#include <QQmlEngine>

namespace lumidex {

class KeyValueStore;

// The desktop window listener: remembers the window size for the next start.
// Resizes arrive in bursts while the user drags, so the last size of a burst
// is stored, and written to disk off the UI thread.
class WindowSizeKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit WindowSizeKeeper(KeyValueStore& store, QObject* parent = nullptr);
    static WindowSizeKeeper& instance();
    static void setInstance(WindowSizeKeeper* keeper);
    static WindowSizeKeeper* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void windowResized(qreal width, qreal height);
    // Stores a pending size now (on close).
    Q_INVOKABLE void flush();

private:
    KeyValueStore& m_store;
    QTimer m_debounce;
    QSizeF m_pending;
};

}  // namespace lumidex
