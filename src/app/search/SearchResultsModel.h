#pragma once

#include "core/search/HitSegments.h"
#include "core/search/Search.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QQmlEngine>
#include <QString>

namespace lumidex {

// The rows of one search result: tag rows, then card rows. Highlights are
// computed when a row is asked for, so only the rows a view builds pay for
// them. Row texts are StyledText whose every piece of card or tag text is
// escaped: the highlight colours are the only markup.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a SearchController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The query that the rows answer and are highlighted for.
    Q_PROPERTY(QString query READ query NOTIFY countChanged)
public:
    enum Role {
        IsTagRole = Qt::UserRole + 1,
        TagRole,
        CardIdRole,
        TitleRole,
        // StyledText of the title line (tag rows: the tag line).
        TitleTextRole,
        // StyledText of the content line(s); empty when the card has no content.
        ContentTextRole,
        // The content shows every line holding a hit, not one cut line.
        ContentMultiLineRole,
    };

    explicit SearchResultsModel(QObject* parent = nullptr);

    void setResult(const QString& query, QList<SearchItem> items);
    void setColors(const QColor& hit, const QColor& tagMark);
    const QList<SearchItem>& items() const { return m_items; }
    QString query() const { return m_query; }
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Segments as StyledText: every piece escaped, runs of blanks kept,
    // "\n" as a line break.
    static QString toStyledText(const QList<HitSegment>& segments, const QColor& hit,
                                const QColor& tagMark);

signals:
    void countChanged();

private:
    QString m_query;
    QList<SearchItem> m_items;
    QColor m_hit{QStringLiteral("#f44336")};
    QColor m_tagMark{QStringLiteral("#4caf50")};
};

} // namespace lumidex
