/*
 * Default file facilities for shells without their own: no save dialog (logged), file URLs turned
 * into paths only on iOS, and one shared headless instance.
 */
#include "PlatformFiles.h"

#include "core/util/Logger.h"

namespace lumidex {

std::optional<QString> PlatformFiles::selectSaveFilePath(const QString& fileName) {
    logger().info(QStringLiteral("no save dialog"), {{"file", fileName}});
    return std::nullopt;
}

QString PlatformFiles::normalizeSharedPath(const QString& path) const {
#ifdef Q_OS_IOS
    if (path.startsWith(QLatin1String("file://"))) {
        const QString local = path.mid(7);
        printConsole(QStringLiteral("Ios shared file path ") + local);
        return local;
    }
#endif
    return path;
}

PlatformFiles& PlatformFiles::headless() {
    static PlatformFiles files;
    return files;
}

}  // namespace lumidex
