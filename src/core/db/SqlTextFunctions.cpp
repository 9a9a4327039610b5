#include "SqlTextFunctions.h"

#include "DatabaseError.h"

#include <sqlite3.h>

namespace lumidex {

namespace {

void utf16Length(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Counted on the stored UTF-8 without converting it: one unit per lead
    // byte, two for the four-byte sequences beyond the basic plane.
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    sqlite3_int64 units = 0;
    for (int i = 0; i < bytes; ++i) {
        const unsigned char byte = text[i];
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    sqlite3_result_int64(context, units);
}

} // namespace

void registerTextFunctions(sqlite3* db) {
    const int rc = sqlite3_create_function_v2(db, "lumidex_utf16_length", 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              utf16Length, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(rc, rc, QStringLiteral("cannot register text functions"));
}

} // namespace lumidex
