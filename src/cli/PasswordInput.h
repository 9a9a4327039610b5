#pragma once

#include <QString>

namespace lumidex::cli {

// The WebDAV password from standard input, never from the command line,
// where every user of the machine can read it in the process list. From a
// terminal: one line after a prompt on standard error, not echoed. Otherwise
// everything until the end, without the final line break. Empty input is a
// usage error.
QString readPasswordFromStandardInput();

} // namespace lumidex::cli
