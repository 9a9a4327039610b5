#include "PlatformFiles.h"

#include "core/util/Logger.h"

namespace lumidex {

bool PlatformFiles::exportBytes(const QString& fileName, const QByteArray& bytes) {
    logger().info(QStringLiteral("export without a save dialog"),
                  {{"file", fileName}, {"bytes", QString::number(bytes.size())}});
    return false;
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
