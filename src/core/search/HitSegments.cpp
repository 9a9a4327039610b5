#include "HitSegments.h"

#include "Search.h"

#include <QRegularExpression>

namespace lumidex {

namespace {

QRegularExpression wordsPattern(const QStringList& words) {
    QStringList alternatives;
    for (const QString& word : words)
        alternatives.append(QRegularExpression::escape(word.toLower()));
    return QRegularExpression(alternatives.join(QLatin1Char('|')),
                              QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

QStringList queryWords(const QString& query) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return query.trimmed().toLower().split(whiteSpace);
}

std::optional<QList<HitSegment>> findHitLines(const QStringList& words, const QString& content) {
    const QRegularExpression pattern = wordsPattern(words);
    QList<HitSegment> result;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        QList<HitSegment> pieces;
        qsizetype position = 0;
        bool matched = false;
        auto it = pattern.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength() == 0)
                continue;  // an empty word matches nowhere in particular
            matched = true;
            pieces.append({SegmentKind::plain, line.mid(position, match.capturedStart() - position)});
            pieces.append({SegmentKind::hit, match.captured()});
            position = match.capturedEnd();
        }
        if (!matched)
            continue;
        pieces.append({SegmentKind::plain, line.mid(position)});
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
    const qsizetype a = trimmed.isEmpty() ? -1 : text.toLower().indexOf(trimmed.toLower());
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
    const QString lowerQuery = query.toLower();
    const qsizetype a = tagName.toLower().indexOf(lowerQuery);
    if (a < 0)
        return {{{SegmentKind::plain, tagName}}, true};
    const qsizetype start = std::max<qsizetype>(0, a - 15);
    return {{{SegmentKind::tagMark, QStringLiteral("# ")},
             {SegmentKind::plain, tagName.mid(start, a - start)},
             {SegmentKind::hit, tagName.mid(a, lowerQuery.size())},
             {SegmentKind::plain, tagName.mid(a + lowerQuery.size())}},
            true};
}

}  // namespace lumidex
