#include "HitSegments.h"

#include "Search.h"
#include "core/model/WordMatcher.h"

#include <QRegularExpression>

namespace lumidex {

namespace {

// Case is compared unit by unit through the search's own fold, so a hit is
// always as long as the word and every piece is a substring of the source:
// lower-casing first could change lengths ("İ" becomes two units).
bool foldedAt(const QString& text, qsizetype position, const QString& word) {
    if (word.size() > text.size() - position)
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (WordMatcher::fold(text.at(position + i).unicode()) !=
            WordMatcher::fold(word.at(i).unicode()))
            return false;
    }
    return true;
}

// The first word (in the given order) found at `position`, or -1.
qsizetype wordAt(const QString& text, qsizetype position, const QStringList& words) {
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (!words.at(k).isEmpty() && foldedAt(text, position, words.at(k)))
            return k;
    }
    return -1;
}

}  // namespace

qsizetype indexOfFolded(const QString& text, const QString& word) {
    if (word.isEmpty())
        return -1;
    for (qsizetype position = 0; position + word.size() <= text.size(); ++position) {
        if (foldedAt(text, position, word))
            return position;
    }
    return -1;
}

QStringList queryWords(const QString& query) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return query.trimmed().split(whiteSpace);
}

std::optional<QList<HitSegment>> findHitLines(const QStringList& words, const QString& content) {
    QList<HitSegment> result;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        QList<HitSegment> pieces;
        qsizetype plainStart = 0;
        qsizetype position = 0;
        while (position < line.size()) {
            const qsizetype k = wordAt(line, position, words);
            if (k < 0) {
                ++position;
                continue;
            }
            const qsizetype length = words.at(k).size();
            pieces.append({SegmentKind::plain, line.mid(plainStart, position - plainStart)});
            pieces.append({SegmentKind::hit, line.mid(position, length)});
            position += length;
            plainStart = position;
        }
        if (pieces.isEmpty())
            continue;
        pieces.append({SegmentKind::plain, line.mid(plainStart)});
        result.append(pieces);
        result.append({SegmentKind::plain, QStringLiteral("\n")});
    }
    if (result.isEmpty())
        return std::nullopt;
    result.removeLast();
    return result;
}

HighlightedText singleHighlight(const QString& source, const QString& query) {
    const QString trimmed = query.trimmed();
    QString text = source;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qsizetype a = indexOfFolded(text, trimmed);
    if (a < 0)
        return {{{SegmentKind::plain, text}}, true};
    const qsizetype b = a + trimmed.size();
    const QString after = text.mid(b);
    const qsizetype contextLength = std::max<qsizetype>(20, 40 - after.size());
    const qsizetype start = std::max<qsizetype>(0, a - contextLength);
    return {{{SegmentKind::plain, text.mid(start, a - start)},
             {SegmentKind::hit, text.mid(a, b - a)},
             {SegmentKind::plain, after}},
            true};
}

HighlightedText multiHighlight(const QString& source, const QString& query) {
    const std::optional<QList<HitSegment>> lines = findHitLines(queryWords(query), source);
    if (!lines)
        return {{{SegmentKind::plain, source}}, true};
    return {*lines, false};
}

HighlightedText highlight(const QString& source, const QString& query) {
    return isMultiQuery(query) ? multiHighlight(source, query) : singleHighlight(source, query);
}

HighlightedText tagHighlight(const QString& tagName, const QString& query) {
    const qsizetype a = indexOfFolded(tagName, query);
    if (a < 0)
        return {{{SegmentKind::plain, tagName}}, true};
    const qsizetype start = std::max<qsizetype>(0, a - 15);
    return {{{SegmentKind::tagMark, QStringLiteral("# ")},
             {SegmentKind::plain, tagName.mid(start, a - start)},
             {SegmentKind::hit, tagName.mid(a, query.size())},
             {SegmentKind::plain, tagName.mid(a + query.size())}},
            true};
}

}  // namespace lumidex
