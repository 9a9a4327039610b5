/*
 * Text helpers for a "[[...]]" reference being typed, plus the fetch bookkeeping of the suggestion
 * list. lastOpeningBefore finds the opening that the other helpers build on. textInside and
 * replaceAt also need a closing at or after the caret, through referenceAround.
 * ReferenceSuggestions hands out rising tickets and accepts a fetch result only if its ticket is
 * not older than the one shown.
 */
#include "ReferenceSuggestions.h"

#include "app/cards/CardTile.h"

namespace lumidex {

namespace reference_text {

namespace {
const QString opening = QStringLiteral("[[");
const QString closing = QStringLiteral("]]");
}  // namespace

qsizetype lastOpeningBefore(const QString& text, qsizetype caret) {
    // Searching from caret - 2 keeps the match ending at or before the caret: in "a[[b" with caret
    // 3, the search starts at 1 and finds 1.
    if (caret < 2 || caret > text.size())
        return -1;
    return text.lastIndexOf(opening, caret - 2);
}

bool caretInsideOpenReference(const QString& text, qsizetype caret) {
    const qsizetype open = lastOpeningBefore(text, caret);
    if (open < 0)
        return false;
    const qsizetype close = text.indexOf(closing, open + 2);
    // A "]]" ending past the caret leaves it inside. In "[[ab]]" the close is at 4; caret 5 is
    // inside (6 > 5), but caret 6 is not.
    return close < 0 || close + 2 > caret;
}

namespace {

// The last "[[" before the caret and the first "]]" after it.
struct Around {
    qsizetype open;
    qsizetype close;
};
std::optional<Around> referenceAround(const QString& text, qsizetype caret) {
    const qsizetype open = lastOpeningBefore(text, caret);
    if (open < 0)
        return std::nullopt;
    const qsizetype close = text.indexOf(closing, caret);
    if (close < 0)
        return std::nullopt;
    return Around{open, close};
}

}  // namespace

std::optional<QString> textInside(const QString& text, TextSelection selection) {
    // Only a collapsed selection counts, and its base offset is the caret.
    if (!selection.isValid() || !selection.isCollapsed())
        return std::nullopt;
    const auto around = referenceAround(text, selection.baseOffset);
    if (!around)
        return std::nullopt;
    // For "[[ab]]" with caret 3: open 0, close 4, giving mid(2, 2) = "ab".
    const QString inside = text.mid(around->open + 2, around->close - around->open - 2);
    if (inside.contains(QLatin1Char('\n')))
        return std::nullopt;
    return inside;
}

std::optional<Replacement> replaceAt(const QString& text, int caret, const QString& title) {
    const auto around = referenceAround(text, caret);
    if (!around)
        return std::nullopt;
    const QString replaced = text.left(around->open + 2) + title + text.mid(around->close);
    // For "x [[ab]] y", caret 5 and title "Card": open 2, close 6, text "x [[Card]] y", caret 2 +
    // 2 + 4 + 2 = 10.
    return Replacement{replaced, int(around->open + 2 + title.size() + 2)};
}

}  // namespace reference_text

QStringList ReferenceSuggestions::titles() const { return titlesOf(m_cards); }

bool ReferenceSuggestions::deliver(quint64 ticket, QList<MetaCard> cards) {
    // An equal ticket is accepted again, and tickets start at 1, so the first result always passes
    // the initial 0.
    if (ticket < m_shown)
        return false;
    m_shown = ticket;
    m_cards = std::move(cards);
    return true;
}

}  // namespace lumidex
