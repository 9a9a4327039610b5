#include "ProcessSetup.h"

#include <QFile>
#include <QtGlobal>

namespace lumidex {

void applyProcessDefaults() {
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

}  // namespace lumidex
