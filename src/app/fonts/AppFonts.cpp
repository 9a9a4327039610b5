#include "AppFonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>

#include "core/util/Logger.h"

namespace lumidex {

namespace {

const char* const iconFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

}  // namespace

bool loadAppFonts() {
    bool nunito = false;
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            logger().error(QStringLiteral("font not loaded"), {{"path", path}});
        else
            nunito = nunito || QFontDatabase::applicationFontFamilies(id).contains(appFontFamily());
    }
    // fontconfig usually knows the icon font already; registering it explicitly
    // also covers set-ups whose font cache predates the package.
    if (!QFontDatabase::hasFamily(iconFontFamily()) && QFile::exists(QLatin1String(iconFontPath)))
        QFontDatabase::addApplicationFont(QLatin1String(iconFontPath));
    return nunito;
}

}  // namespace lumidex
