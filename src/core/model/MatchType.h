#pragma once

#include <QMetaType>
#include <QString>

namespace lumidex {

// How a card matches a list of search words. The declaration order is the
// search ranking: a higher value sorts first, so title matches lead.
enum class MatchType {
    miss,
    contentOnly,
    titleAndContent,
    titleOnly,
};

// "MatchType." followed by the value's name. Not called toString: QtTest looks
// that name up for enums and expects a char* from it.
QString toText(MatchType type);

} // namespace lumidex

Q_DECLARE_METATYPE(lumidex::MatchType)
