#pragma once

#include "core/db/Schema.h"

#include <QString>

namespace lumidex {

// How a rename of a tag or a project, or the creation of a project, ended;
// only `Renamed` (`Created`) changed anything.
enum class RenameOutcome { Renamed, Created = Renamed, EmptyName, NameTooLong, NameTaken };

// The common checks of a new name, already trimmed; `Renamed` when it may be used.
inline RenameOutcome checkNewName(const QString& trimmedName) {
    if (trimmedName.isEmpty())
        return RenameOutcome::EmptyName;
    if (trimmedName.size() > kMaxNameLength)
        return RenameOutcome::NameTooLong;
    return RenameOutcome::Renamed;
}

} // namespace lumidex
