#pragma once

#include <QString>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace lumidex::fuzz {

// The first byte picks how the rest becomes a content: mostly UTF-8 (where the
// markup's ASCII markers are single bytes the fuzzer finds easily), sometimes
// raw UTF-16 code units, which also reach lone surrogates.
inline QString contentFrom(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    if (data[0] % 4 != 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(bytes, length));
    }
    QString text(length / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    return text;
}

} // namespace lumidex::fuzz
