/*
 * Converts a FormulaKey to and from the four slash-separated fields of an image id. The TeX source
 * is base64url-encoded, so slashes or markup in it cannot split fields or break HTML.
 */
#include "FormulaKey.h"

#include <QByteArray>
#include <QStringList>

namespace lumidex {
namespace {
constexpr auto base64Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

QString formulaImageId(const FormulaKey& key) {
    return QStringLiteral("%1/%2/%3/%4")
        .arg(QChar(key.display ? u'd' : u'i'))
        .arg(key.colour, 8, 16, QLatin1Char('0'))
        .arg(key.pixelSize)
        .arg(QString::fromLatin1(key.source.toUtf8().toBase64(base64Options)));
}

std::optional<FormulaKey> parseFormulaImageId(const QString& id) {
    const QStringList parts = id.split(u'/');
    if (parts.size() != 4 || (parts[0] != u"d" && parts[0] != u"i") || parts[1].size() != 8)
        return std::nullopt;
    bool colourOk = false;
    bool sizeOk = false;
    FormulaKey key;
    key.display = parts[0] == u"d";
    key.colour = parts[1].toUInt(&colourOk, 16);
    key.pixelSize = parts[2].toInt(&sizeOk);
    // With AbortOnBase64DecodingErrors, bad characters make the decode fail instead of being
    // skipped silently.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[3].toLatin1(), base64Options | QByteArray::AbortOnBase64DecodingErrors);
    // A pixel size of zero or less is rejected, just as renderFormula refuses it.
    if (!colourOk || !sizeOk || key.pixelSize <= 0 || !decoded)
        return std::nullopt;
    key.source = QString::fromUtf8(*decoded);
    return key;
}

} // namespace lumidex
