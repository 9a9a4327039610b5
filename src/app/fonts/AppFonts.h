#pragma once

#include <QString>

namespace lumidex {

// The application font family.
inline QString appFontFamily() { return QStringLiteral("Nunito"); }
// The icon font family (Material Icons, from the system's font packages).
inline QString iconFontFamily() { return QStringLiteral("Material Icons"); }

// Registers the Nunito faces compiled into the resources and the icon font;
// returns false (and logs) when Nunito could not be loaded.
bool loadAppFonts();

}  // namespace lumidex
