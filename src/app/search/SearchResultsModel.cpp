#include "SearchResultsModel.h"

namespace lumidex {

namespace {

QString escapePiece(const QString& text) {
    QString escaped = text.toHtmlEscaped();
    // StyledText collapses runs of blanks; every second one becomes a
    // non-breaking space so the line keeps its spacing and its break points.
    escaped.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

} // namespace

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractListModel(parent) {}

void SearchResultsModel::setResult(const QString& query, QList<SearchItem> items) {
    beginResetModel();
    m_query = query;
    m_items = std::move(items);
    endResetModel();
    emit countChanged();
}

void SearchResultsModel::setColors(const QColor& hit, const QColor& tagMark) {
    if (hit == m_hit && tagMark == m_tagMark)
        return;
    m_hit = hit;
    m_tagMark = tagMark;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1),
                         {TitleTextRole, ContentTextRole});
}

QString SearchResultsModel::toStyledText(const QList<HitSegment>& segments, const QColor& hit,
                                         const QColor& tagMark) {
    QString text;
    for (const HitSegment& segment : segments) {
        switch (segment.kind) {
        case SegmentKind::plain:
            text += escapePiece(segment.text);
            break;
        case SegmentKind::hit:
            text += QStringLiteral("<font color=\"%1\">%2</font>")
                        .arg(hit.name(), escapePiece(segment.text));
            break;
        case SegmentKind::tagMark:
            text += QStringLiteral("<font color=\"%1\">%2</font>")
                        .arg(tagMark.name(), escapePiece(segment.text));
            break;
        }
    }
    return text;
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const SearchItem& item = m_items.at(index.row());
    const bool isTag = !item.card.has_value();
    switch (role) {
    case IsTagRole:
        return isTag;
    case TagRole:
        return item.tag.value_or(QString());
    case CardIdRole:
        return isTag ? QString() : item.card->id();
    case TitleRole:
        return isTag ? QString() : item.card->title();
    case TitleTextRole:
        return toStyledText(isTag ? tagHighlight(*item.tag, m_query).segments
                                  : highlight(item.card->title(), m_query).segments,
                            m_hit, m_tagMark);
    case ContentTextRole:
        if (isTag || item.card->content().isEmpty())
            return QString();
        return toStyledText(highlight(item.card->content(), m_query).segments, m_hit, m_tagMark);
    case ContentMultiLineRole:
        return !isTag && !highlight(item.card->content(), m_query).singleLine;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const {
    return {{IsTagRole, "isTag"},
            {TagRole, "tag"},
            {CardIdRole, "cardId"},
            {TitleRole, "title"},
            {TitleTextRole, "titleText"},
            {ContentTextRole, "contentText"},
            {ContentMultiLineRole, "contentMultiLine"}};
}

} // namespace lumidex
