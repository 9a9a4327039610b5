#pragma once

#include <QElapsedTimer>
#include <QString>

class QQmlApplicationEngine;
class QQuickWindow;

namespace lumidex {

// The start-up sequence of the desktop application, strictly in order: the
// key/value store, the long-lived services (store, database, card, project
// and trash repositories, then the shell's own), the window options from the
// stored size, the "Initialize time:  " line, and finally the interface under
// the restartable root. Call on the UI thread after the QGuiApplication exists.
class AppShell {
public:
    // `stopwatch` was started first thing in main.
    explicit AppShell(QElapsedTimer stopwatch);

    // False when the interface could not be loaded.
    bool start(QQmlApplicationEngine& engine);
    QQuickWindow* window() const { return m_window; }

    // Before the QGuiApplication: the style, the application name (which
    // names the data and settings folders) and the process defaults.
    static void prepareProcess();
    // "0:00:00.412345".
    static QString formatElapsed(qint64 nanoseconds);

private:
    void registerShellServices();

    QElapsedTimer m_stopwatch;
    QQuickWindow* m_window = nullptr;
};

}  // namespace lumidex
