#pragma once

struct sqlite3;

namespace lumidex {

// Registers "lumidex_utf16_length(text)" on the connection: the text's length
// in UTF-16 units, the unit every length of the application is counted in
// (SQLite's length() counts code points).
void registerTextFunctions(sqlite3* db);

} // namespace lumidex
