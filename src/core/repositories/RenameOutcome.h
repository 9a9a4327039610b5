#pragma once

#include <QString>

namespace lumidex {

// How a rename of a tag or a project, or the creation of a project, ended;
// only `Renamed` (`Created`) changed anything.
enum class RenameOutcome { Renamed, Created = Renamed, EmptyName, NameTooLong, NameTaken };

// Names of tags and projects are unique and at most this long (UTF-16 units).
inline constexpr int kMaxNameLength = 512;

// The common checks of a new name, already trimmed; `Renamed` when it may be used.
inline RenameOutcome checkNewName(const QString& trimmedName) {
    if (trimmedName.isEmpty())
        return RenameOutcome::EmptyName;
    if (trimmedName.size() > kMaxNameLength)
        return RenameOutcome::NameTooLong;
    return RenameOutcome::Renamed;
}

} // namespace lumidex
