#include "CardToMarkdown.h"

namespace lumidex::CardToMarkdown {

namespace {

// Keeps names well under the 255-byte limit of common file systems once the
// suffix is added, for titles that are mostly ASCII.
constexpr qsizetype kMaxTitleLength = 240;

QStringList titlesOf(const QList<MetaCard>& cards) {
    QStringList titles;
    titles.reserve(cards.size());
    for (const MetaCard& card : cards)
        titles.append(card.title());
    return titles;
}

} // namespace

QString title(const MetaCard& card) {
    QString name = card.title();
    const bool cut = name.size() > kMaxTitleLength;
    if (cut) {
        // A lone high surrogate would not survive the UTF-8 conversion.
        const bool splitsPair = name.at(kMaxTitleLength - 1).isHighSurrogate();
        name.truncate(splitsPair ? kMaxTitleLength - 1 : kMaxTitleLength);
    }
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\')
            c = QLatin1Char(':');
        else if (u < 0x20 || u == 0x7F)
            c = QLatin1Char(' ');
    }
    if (cut)
        name += QLatin1String("...");
    return name + QLatin1String(".md");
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
