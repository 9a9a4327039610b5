#pragma once

#include <QString>

#include <optional>

namespace lumidex {

class DatabaseLock;

// A start that found the database locked by a window: hands its launch link
// (or "come to the front") to that window, without any Qt application object,
// and gives the exit code: 0 when the window took it, 1 with "Lumidex is
// already running but not responding" on standard error when the window does
// not answer within 3 s. None when the window ended meanwhile and `lock` is
// now held here: this start goes on as the window.
std::optional<int> handOverToRunningWindow(int argc, char** argv, DatabaseLock& lock,
                                           const QString& databasePath);

} // namespace lumidex
