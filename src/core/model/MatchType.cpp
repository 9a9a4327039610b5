/*
 * Maps each MatchType value to its qualified name text; a value outside the four enumerators falls
 * past the switch and yields an empty string.
 */
#include "MatchType.h"

namespace lumidex {

QString toText(MatchType type) {
    switch (type) {
    case MatchType::miss:
        return QStringLiteral("MatchType.miss");
    case MatchType::contentOnly:
        return QStringLiteral("MatchType.contentOnly");
    case MatchType::titleAndContent:
        return QStringLiteral("MatchType.titleAndContent");
    case MatchType::titleOnly:
        return QStringLiteral("MatchType.titleOnly");
    }
    return {};
}

} // namespace lumidex
