#include "ProjectTreeModel.h"

#include "app/home/ListDiff.h"

#include <QSet>

namespace lumidex {

namespace {

// A one-line row never shows more; laying out the rest would be wasted.
constexpr qsizetype subtitleChars = 240;

} // namespace

ProjectTreeModel::ProjectTreeModel(QObject* parent) : QAbstractListModel(parent) {}

bool ProjectTreeModel::isExpanded(const TreeNode& folder) {
    const QJsonValue expanded = folder.properties.value(QStringLiteral("expanded"));
    return !expanded.isBool() || expanded.toBool();
}

QList<ProjectTreeModel::Row> ProjectTreeModel::buildRows() const {
    QList<Row> rows;
    for (int f = 0; f < m_tree.size(); ++f) {
        const TreeNode& folder = m_tree[f];
        Row header;
        header.isFolder = true;
        header.nodeId = folder.id;
        header.folderId = folder.id;
        header.folderIndex = f;
        header.title = folder.isFolder() ? folder.folderName() : QString();
        header.description = folder.properties.value(QStringLiteral("description")).toString();
        header.expanded = isExpanded(folder);
        const qsizetype headerAt = rows.size();
        rows.append(header);
        int shown = 0;
        for (int c = 0; c < folder.children.size(); ++c) {
            const QString& cardId = folder.children[c].id;
            if (!m_cards.contains(cardId))
                continue;
            ++shown;
            if (!header.expanded)
                continue;
            Row card;
            card.nodeId = cardId;
            card.folderId = folder.id;
            card.folderIndex = f;
            card.cardIndex = c;
            rows.append(card);
        }
        rows[headerAt].cardCount = shown;
    }
    return rows;
}

void ProjectTreeModel::setTree(const QList<TreeNode>& tree,
                               const QHash<QString, MetaCard>& cardsById) {
    m_tree = tree;
    m_cards = cardsById;
    QList<Row> rows = buildRows();
    const int before = count();

    QStringList oldKeys, newKeys;
    oldKeys.reserve(m_rows.size());
    newKeys.reserve(rows.size());
    for (const Row& row : m_rows)
        oldKeys.append(row.key());
    for (const Row& row : rows)
        newKeys.append(row.key());
    // A card listed twice in a stored tree would make the keys ambiguous.
    const bool unique = QSet<QString>(newKeys.cbegin(), newKeys.cend()).size() == newKeys.size() &&
                        QSet<QString>(oldKeys.cbegin(), oldKeys.cend()).size() == oldKeys.size();
    if (unique && applyBlockMove(oldKeys, newKeys, rows)) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    const auto plan = unique ? planListChanges(oldKeys, newKeys) : std::nullopt;
    if (!plan) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        for (const ListChange& change : *plan) {
            switch (change.kind) {
            case ListChange::Kind::Remove:
                beginRemoveRows({}, change.row, change.row + change.count - 1);
                m_rows.remove(change.row, change.count);
                endRemoveRows();
                break;
            case ListChange::Kind::Move:
                beginMoveRows({}, change.row, change.row, {}, change.to);
                m_rows.move(change.row, change.to);
                endMoveRows();
                break;
            case ListChange::Kind::Insert:
                beginInsertRows({}, change.row, change.row + change.count - 1);
                for (int k = 0; k < change.count; ++k)
                    m_rows.insert(change.row + k, rows[change.row + k]);
                endInsertRows();
                break;
            }
        }
        // Same keys in the same order now; headers' counts, names and every
        // row's indexes may still differ.
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    if (count() != before || !plan)
        emit countChanged();
}

bool ProjectTreeModel::applyBlockMove(const QStringList& before, const QStringList& after,
                                      QList<Row>& rows) {
    if (before.size() != after.size())
        return false;
    qsizetype first = 0, end = before.size();
    while (first < end && before[first] == after[first])
        ++first;
    while (end > first && before[end - 1] == after[end - 1])
        --end;
    if (first == end)
        return false;
    // before[first, end) = A + B and after[first, end) = B + A.
    const qsizetype length = end - first;
    const qsizetype split = before.indexOf(after[first], first);
    if (split <= first || split >= end)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const qsizetype from = first + (split - first + i) % length;
        if (before[from] != after[first + i])
            return false;
    }
    beginMoveRows({}, int(first), int(split - 1), {}, int(end));
    m_rows = std::move(rows);
    endMoveRows();
    return true;
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case IsFolderRole:
        return row.isFolder;
    case NodeIdRole:
        return row.nodeId;
    case FolderIdRole:
        return row.folderId;
    case FolderIndexRole:
        return row.folderIndex;
    case CardIndexRole:
        return row.cardIndex;
    case CardCountRole:
        return row.cardCount;
    case ExpandedRole:
        return row.expanded;
    case TitleRole:
        if (row.isFolder)
            return row.title;
        return m_cards.value(row.nodeId).title();
    case SubtitleRole:
        if (row.isFolder)
            return row.description;
        return m_cards.value(row.nodeId).compactContent().left(subtitleChars);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProjectTreeModel::roleNames() const {
    return {
        {IsFolderRole, "isFolder"},       {NodeIdRole, "nodeId"},       {FolderIdRole, "folderId"},
        {FolderIndexRole, "folderIndex"}, {CardIndexRole, "cardIndex"}, {TitleRole, "title"},
        {SubtitleRole, "subtitle"},       {CardCountRole, "cardCount"}, {ExpandedRole, "expanded"}};
}

QVariantMap ProjectTreeModel::rowAt(int row) const {
    QVariantMap map;
    if (row < 0 || row >= count())
        return map;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

int ProjectTreeModel::rowOf(const QString& nodeId) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].nodeId == nodeId)
            return i;
    }
    return -1;
}

int ProjectTreeModel::headerRow(int folderIndex) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].isFolder && m_rows[i].folderIndex == folderIndex)
            return i;
    }
    return -1;
}

} // namespace lumidex
