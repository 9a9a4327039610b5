#include "app/shell/AppShell.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(LumidexPlugin)

int main(int argc, char** argv) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    lumidex::AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    lumidex::AppShell shell(stopwatch);
    if (!shell.start(engine))
        return 1;
    return QGuiApplication::exec();
}
