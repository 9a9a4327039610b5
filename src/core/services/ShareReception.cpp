/*
 * Reads the launch share from the command line: the arguments after --shared, up to the next
 * option.
 */
#include "ShareReception.h"

namespace lumidex {

QStringList ShareReception::launchFilesFromArguments(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--shared"));
    if (at < 0)
        return {};
    QStringList files;
    // E.g. [app, --shared, a, b, --x] gives a and b; without --shared the list is empty.
    for (qsizetype i = at + 1;
         i < arguments.size() && !arguments[i].startsWith(QLatin1String("--")); ++i)
        files << arguments[i];
    return files;
}

} // namespace lumidex
