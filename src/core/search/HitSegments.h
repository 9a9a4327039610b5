#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

// A piece of highlighted text; any view draws these with its own styles.
enum class SegmentKind {
    plain = 0,
    hit = 1,
    tagMark = 2,  // the "# " before a tag name
};

struct HitSegment {
    SegmentKind kind;
    QString text;
    bool operator==(const HitSegment&) const = default;
};

// Highlighted text of one result row. `singleLine`: show at most one line,
// cut at the end with an ellipsis; otherwise show every line.
struct HighlightedText {
    QList<HitSegment> segments;
    bool singleLine = true;
    bool operator==(const HighlightedText&) const = default;
};

// The query trimmed and cut at runs of white space. Case is left to the
// matching, which folds both sides alike.
QStringList queryWords(const QString& query);

// The first position where `word` occurs in `text` case-insensitively (the
// search's fold, unit by unit, so the hit has the word's length), or -1; an
// empty word is found nowhere.
qsizetype indexOfFolded(const QString& text, const QString& word);

// The lines of `content` holding a word (case-insensitive, literal; at one
// position the first word in order wins, as in the card matching), split
// into plain and hit segments, lines separated by a plain "\n" segment.
// Nothing when no line matches.
std::optional<QList<HitSegment>> findHitLines(const QStringList& words, const QString& content);

// One line around the first hit of the whole (trimmed) query; newlines shown
// as blanks.
HighlightedText singleHighlight(const QString& source, const QString& query);
// Every line holding one of the query's words.
HighlightedText multiHighlight(const QString& source, const QString& query);
// Chooses between the two by the query's form.
HighlightedText highlight(const QString& source, const QString& query);
// "# " and the tag name around the first hit of the (untrimmed) query.
HighlightedText tagHighlight(const QString& tagName, const QString& query);

}  // namespace lumidex
