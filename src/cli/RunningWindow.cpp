#include "RunningWindow.h"

#include "CardStore.h"
#include "CliCommand.h"
#include "DatabasePath.h"

#include "core/storage/DatabaseLock.h"

#include <QFileInfo>

namespace lumidex::cli {

bool refusedUnderRunningWindow(const Options& options) {
    if (options.flag(QStringLiteral("--force")))
        return false;
    const QString path = databasePath();
    // The window locks beside the path it was given; a link may lead here.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const bool held = DatabaseLock::isHeldElsewhere(path) ||
                      (!canonical.isEmpty() && DatabaseLock::isHeldElsewhere(canonical));
    if (!held)
        return false;
    printError(kRunningWindowMessage);
    return true;
}

} // namespace lumidex::cli
