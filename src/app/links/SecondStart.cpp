#include "SecondStart.h"

#include "DeepLinks.h"
#include "SingleInstance.h"
#include "core/storage/DatabaseLock.h"
#include "core/util/Logger.h"

#include <QStringList>

#include <cstdio>

namespace lumidex {

std::optional<int> handOverToRunningWindow(int argc, char** argv, DatabaseLock& lock,
                                           const QString& databasePath) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<QUrl> link = linkFromArguments(arguments);
    const QString message = link ? link->toString(QUrl::FullyEncoded) : QString();
    QString error;
    const SingleInstance instance(SingleInstance::socketPathFor(databasePath, &error));
    if (!error.isEmpty())
        logger().error(QStringLiteral("no hand-over folder"), {{"error", error}});
    switch (instance.handOff(message, 3000, [&lock] { return lock.tryAcquire(); })) {
    case SingleInstance::HandOff::Taken:
        return 0;
    case SingleInstance::HandOff::WindowGone:
        return std::nullopt;
    case SingleInstance::HandOff::NoAnswer:
        break;
    }
    std::fputs("Lumidex is already running but not responding\n", stderr);
    return 1;
}

} // namespace lumidex
