#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace lumidex {

// What a formula image depends on.
struct FormulaKey {
    QString source; // TeX, without the dollar signs
    bool display = false;
    QRgb colour = 0; // with alpha
    int pixelSize = 0;

    friend bool operator==(const FormulaKey&, const FormulaKey&) = default;
};

inline size_t qHash(const FormulaKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.source, key.display, key.colour, key.pixelSize);
}

// The id of the formula's image under the `latex` image provider, e.g.
// "i/ff202124/16/XGZyYWN7MX17Mn0": style, colour (ARGB), pixel size, base64url source.
// Only URL-safe characters, so it survives HTML and URL handling unescaped.
QString formulaImageId(const FormulaKey& key);
std::optional<FormulaKey> parseFormulaImageId(const QString& id);

} // namespace lumidex
