#include "CardToMarkdown.h"

namespace lumidex::CardToMarkdown {

namespace {

// Names stay within what common file systems take for one name, 255 bytes
// of UTF-8 (unzip fails on longer ones: a title of Chinese characters
// reaches it at 85), and within 240 UTF-16 units of title.
constexpr qsizetype kMaxTitleLength = 240;
constexpr qsizetype kMaxNameBytes = 255;
const QLatin1String kCutMark("...");
const QLatin1String kExtension(".md");

QStringList titlesOf(const QList<MetaCard>& cards) {
    QStringList titles;
    titles.reserve(cards.size());
    for (const MetaCard& card : cards)
        titles.append(card.title());
    return titles;
}

// The UTF-8 length of `text` as the archive stores it: a lone surrogate
// becomes U+FFFD, three bytes.
qsizetype utf8Length(QStringView text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// The longest beginning of `text` of at most `units` UTF-16 units and
// `bytes` UTF-8 bytes that ends on a character boundary.
QString cutToFit(const QString& text, qsizetype units, qsizetype bytes) {
    qsizetype end = 0;
    qsizetype used = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const qsizetype size = utf8Length(QStringView(text).sliced(end, width));
        if (end + width > units || used + size > bytes)
            break;
        end += width;
        used += size;
    }
    return text.left(end);
}

// `stem` + `suffix` + ".md" within the limits; when `stem` must be cut, or
// was cut already (it ends in "..."), the cut is marked by "..." before the
// suffix.
QString fitName(const QString& stem, bool alreadyCut, const QString& suffix) {
    const qsizetype room = kMaxNameBytes - utf8Length(suffix) - kExtension.size();
    QString head = alreadyCut ? stem.chopped(kCutMark.size()) : stem;
    const bool cut = alreadyCut || head.size() > kMaxTitleLength || utf8Length(head) > room;
    if (cut)
        head = cutToFit(head, kMaxTitleLength, room - kCutMark.size()) + kCutMark;
    return head + suffix + kExtension;
}

} // namespace

QString title(const MetaCard& card) {
    QString name = card.title();
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\')
            c = QLatin1Char(':');
        else if (u < 0x20 || u == 0x7F)
            c = QLatin1Char(' ');
    }
    return fitName(name, false, {});
}

QString numberedTitle(const QString& name, int number) {
    const QString stem = name.chopped(kExtension.size());
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    if (utf8Length(stem) + utf8Length(suffix) + kExtension.size() <= kMaxNameBytes)
        return stem + suffix + kExtension;
    // Cut further, keeping a single "..." before the number.
    return fitName(stem, stem.endsWith(kCutMark), suffix);
}

QString referenceCards(const QStringList& items) {
    QString text;
    for (const QString& item : items) {
        if (!text.isEmpty())
            text += QLatin1String(", ");
        text += QLatin1String("[[") + item + QLatin1String("]]");
    }
    return text;
}

QString content(const MetaCard& card) {
    QString text = QLatin1String("# ") + card.title() + QLatin1String("\n* id: ") + card.id();
    if (!card.tags().isEmpty())
        text += QLatin1String("\n* tags: ") + referenceCards(card.tags());
    if (!card.from().isEmpty())
        text += QLatin1String("\n* parents: ") + referenceCards(titlesOf(card.from()));
    if (!card.to().isEmpty())
        text += QLatin1String("\n* children: ") + referenceCards(titlesOf(card.to()));
    text += QLatin1String("\n\n") + card.content();
    return text;
}

} // namespace lumidex::CardToMarkdown
