#include "Id.h"

#include <QRandomGenerator>

namespace lumidex {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
constexpr int kIdLength = 21;
}  // namespace

QString newId() {
    // QRandomGenerator::system() reads the operating system's CSPRNG.
    quint32 words[kIdLength];
    QRandomGenerator::system()->fillRange(words, kIdLength);
    QString id(kIdLength, Qt::Uninitialized);
    for (int i = 0; i < kIdLength; ++i)
        id[i] = QLatin1Char(kAlphabet[words[i] & 63u]);  // 64 symbols: no modulo bias
    return id;
}

bool isValidId(const QString& id) {
    if (id.size() != kIdLength)
        return false;
    for (QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace lumidex
