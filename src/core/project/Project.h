#pragma once

#include "TreeNode.h"
#include "core/db/Rows.h"
#include "core/model/MetaCard.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace lumidex {

// A named collection of cards arranged in top-level folders of card entries.
// Membership lives in `meta_card_project_rows`; the arrangement is `tree`.
struct Project {
    QString id;
    QString name;
    int count = 0;
    QList<TreeNode> tree;
    QDateTime createdAt;
    QDateTime updatedAt;
    // The stored tree could not be read: the tree is empty, and the project
    // is not saved until its tree is reset (resetTree), so that the stored
    // text stays as it was for as long as nobody chose to replace it.
    bool damaged = false;

    // A new project: fresh id, the name trimmed, empty tree, times now.
    static Project fromName(const QString& name);
    // Never throws for the tree: one that does not decode marks the project
    // damaged, and top-level nodes that are not folders are moved into the
    // "New added" folder (see adoptStrayNodes).
    static Project fromRow(const ProjectRow& row, int count = 0);
    // Insert companion; `updated_at` is now. Throws for a damaged project.
    ProjectRowsCompanion toRow() const;
    QJsonObject toJson() const;
    QString toString() const;

    // ---- edits of the tree (in memory; saving is the caller's) -------------
    void addNewFolder(const QString& title, const QString& description);
    void editFolder(const QString& folderId, const QString& title, const QString& description);
    void setFolderExpansion(const QString& folderId, bool expanded);
    // Does not check that the folder is empty.
    void removeEmptyFolder(const QString& folderId);
    // `newIndex` is the index in the list after the removal. An index out of
    // range changes nothing and gives false: the tree may have changed under
    // a drag that started before it.
    bool onFolderReorder(int oldIndex, int newIndex);
    bool onCardReorder(int oldItemIndex, int oldListIndex, int newItemIndex, int newListIndex);
    void deleteMetaCardFromFolder(const QString& cardId);

    // Moves every top-level node that is not a folder into the first folder
    // titled "New added" (made at the top when there is none), before its
    // cards; one whose id some folder already holds is dropped. Returns
    // whether anything moved.
    bool adoptStrayNodes();
    // A damaged project's fresh start: one "New added" folder holding the
    // given cards; the project is no longer damaged.
    void resetTree(const QStringList& cardIds);

    // Brings the tree in step with the ids of the project's cards: entries of
    // cards that left are removed, new cards go first into the "New added"
    // folder, which moves to the top.
    const QList<TreeNode>& syncTreeWithCards(const QStringList& cardIds);

    // "# name", then per folder "## title", its description, and per card
    // "### title" and the content; pieces joined by one empty line. Entries
    // of cards missing from `cardsById` (deleted since) are left out.
    QString toMarkdown(const QHash<QString, MetaCard>& cardsById) const;
};

// One membership of a card in a project.
struct MetaCardProject {
    QString metaCardId;
    QString projectId;
    std::optional<QDateTime> usedAt;

    MetaCardProjectRowsCompanion toRow() const;
    QString toString() const;
};

} // namespace lumidex
