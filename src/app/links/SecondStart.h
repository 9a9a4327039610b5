#pragma once

#include <QString>

namespace lumidex {

// A start that found the database locked by a window: hands its launch link
// (or "come to the front") to that window and returns the exit code, 0 when
// the window took it. A window that does not answer within 3 s is reported
// on standard error; this start never builds a window of its own.
int handOverToRunningWindow(int& argc, char** argv, const QString& databasePath);

} // namespace lumidex
