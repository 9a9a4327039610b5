#pragma once

#include "core/markup/TextSelection.h"
#include "core/model/MetaCard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

// The text rules of a reference being typed ("[[" … caret … "]]").
namespace reference_text {

// Offset of the last "[[" that ends at or before `caret`, or -1.
qsizetype lastOpeningBefore(const QString& text, qsizetype caret);
// A "[[" lies before the caret with no "]]" between it and the caret.
bool caretInsideOpenReference(const QString& text, qsizetype caret);
// The text between the "[[" before a collapsed caret and the "]]" after it,
// with no line feed in between; nothing otherwise.
std::optional<QString> textInside(const QString& text, TextSelection selection);

struct Replacement {
    QString text;
    int caret = 0;
};
// Puts `title` between the last "[[" before the caret and the first "]]"
// after the caret; the caret ends after the "]]". Nothing when either is missing.
std::optional<Replacement> replaceAt(const QString& text, int caret, const QString& title);

}  // namespace reference_text

// The suggestion list's state: open or not, and the cards offered. Fetches
// finish in any order; a result older than the one shown is dropped, so the
// newest query always wins.
class ReferenceSuggestions {
public:
    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }

    const QList<MetaCard>& cards() const { return m_cards; }
    QStringList titles() const;

    // A ticket for the next fetch.
    quint64 beginQuery() { return ++m_issued; }
    // Shows the cards unless a newer query's result is already shown.
    bool deliver(quint64 ticket, QList<MetaCard> cards);

private:
    bool m_open = false;
    QList<MetaCard> m_cards;
    quint64 m_issued = 0;
    quint64 m_shown = 0;
};

}  // namespace lumidex
