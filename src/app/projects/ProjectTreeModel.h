#pragma once

#include "core/model/MetaCard.h"
#include "core/project/TreeNode.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

namespace lumidex {

// A project's folders and the cards of its open folders as one flat list of
// rows (a header per folder, then its cards when open), so a view builds
// delegates only for what is on screen. A new tree is applied as removals,
// moves and insertions of the rows that differ, which keeps the view's
// delegates and scroll position; only an upheaval resets.
class ProjectTreeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CardsOfProjectController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int folderCount READ folderCount NOTIFY countChanged)
public:
    enum Role {
        IsFolderRole = Qt::UserRole + 1,
        NodeIdRole,      // the folder's id, or the card's id
        FolderIdRole,    // the folder of the row
        FolderIndexRole, // the folder's place among the folders
        CardIndexRole,   // the card's place in its folder's entries, -1 for a header
        TitleRole,       // folder name or card title
        SubtitleRole,    // folder description or the card's compact content
        CardCountRole,   // a header: the cards the folder shows
        ExpandedRole,    // a header: whether the folder is open
    };

    explicit ProjectTreeModel(QObject* parent = nullptr);

    // Entries of cards missing from `cardsById` are not shown.
    void setTree(const QList<TreeNode>& tree, const QHash<QString, MetaCard>& cardsById);

    int count() const { return int(m_rows.size()); }
    int folderCount() const { return int(m_tree.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // All roles of a row by their names; empty for a row out of range.
    Q_INVOKABLE QVariantMap rowAt(int row) const;
    // The row of a folder header or a card, or -1.
    Q_INVOKABLE int rowOf(const QString& nodeId) const;
    // The row of a folder's header, or -1.
    Q_INVOKABLE int headerRow(int folderIndex) const;

    // Whether a folder starts open: its "expanded" property true or absent.
    static bool isExpanded(const TreeNode& folder);

signals:
    void countChanged();

private:
    struct Row {
        bool isFolder = false;
        QString nodeId;
        QString folderId;
        int folderIndex = 0;
        int cardIndex = -1;
        QString title;       // headers only; cards are looked up when shown
        QString description; // headers only
        int cardCount = 0;
        bool expanded = true;

        QString key() const { return (isFolder ? QLatin1Char('f') : QLatin1Char('c')) + nodeId; }
    };

    QList<Row> buildRows() const;
    // One block of rows moved past its neighbours (a dragged card or folder)
    // is one move for the views; false when the change is anything else.
    bool applyBlockMove(const QStringList& before, const QStringList& after, QList<Row>& rows);

    QList<TreeNode> m_tree;
    QHash<QString, MetaCard> m_cards;
    QList<Row> m_rows;
};

} // namespace lumidex
