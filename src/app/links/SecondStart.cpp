#include "SecondStart.h"

#include "DeepLinks.h"
#include "SingleInstance.h"
#include "core/util/Logger.h"

#include <QCoreApplication>

#include <cstdio>

namespace lumidex {

int handOverToRunningWindow(int& argc, char** argv, const QString& databasePath) {
    // No platform connection: this start shows nothing.
    QCoreApplication app(argc, argv);
    const std::optional<QUrl> link = linkFromArguments(QCoreApplication::arguments());
    const QString message = link ? link->toString(QUrl::FullyEncoded) : QString();
    QString error;
    SingleInstance instance(SingleInstance::socketPathFor(databasePath, &error));
    if (!error.isEmpty())
        logger().error(QStringLiteral("no hand-over folder"), {{"error", error}});
    if (instance.handOff(message))
        return 0;
    std::fputs("Lumidex is already running but not responding\n", stderr);
    return 1;
}

} // namespace lumidex
