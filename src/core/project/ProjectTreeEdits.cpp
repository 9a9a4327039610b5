// The in-memory edits of a project's folder tree.
#include "Project.h"

#include "core/util/Logger.h"

#include <QSet>

namespace lumidex {

void Project::addNewFolder(const QString& title, const QString& description) {
    tree.insert(0, TreeNode::folder(title, description));
}

void Project::editFolder(const QString& folderId, const QString& title,
                         const QString& description) {
    for (TreeNode& node : tree) {
        if (node.id != folderId)
            continue;
        node.properties.set(QStringLiteral("title"), title);
        node.properties.set(QStringLiteral("description"), description);
    }
}

void Project::setFolderExpansion(const QString& folderId, bool expanded) {
    for (TreeNode& node : tree) {
        if (node.id == folderId)
            node.properties.set(QStringLiteral("expanded"), expanded);
    }
}

void Project::removeEmptyFolder(const QString& folderId) {
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (tree[i].id == folderId) {
            tree.removeAt(i);
            return;
        }
    }
    printConsole(QStringLiteral("Folder ") + folderId + QStringLiteral(" not found, skip remove"));
}

bool Project::onFolderReorder(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= tree.size() || newIndex < 0 || newIndex >= tree.size())
        return false;
    TreeNode node = tree.takeAt(oldIndex);
    tree.insert(newIndex, std::move(node));
    return true;
}

bool Project::onCardReorder(int oldItemIndex, int oldListIndex, int newItemIndex,
                            int newListIndex) {
    if (oldListIndex < 0 || oldListIndex >= tree.size() || newListIndex < 0 ||
        newListIndex >= tree.size())
        return false;
    const qsizetype oldSize = tree[oldListIndex].children.size();
    // After the removal the target folder is one shorter when it is the same.
    const qsizetype targetSize =
        tree[newListIndex].children.size() - (oldListIndex == newListIndex ? 1 : 0);
    if (oldItemIndex < 0 || oldItemIndex >= oldSize || newItemIndex < 0 ||
        newItemIndex > targetSize)
        return false;
    TreeNode entry = tree[oldListIndex].children.takeAt(oldItemIndex);
    tree[newListIndex].children.insert(newItemIndex, std::move(entry));
    return true;
}

void Project::deleteMetaCardFromFolder(const QString& cardId) {
    for (TreeNode& folder : tree) {
        for (qsizetype i = 0; i < folder.children.size(); ++i) {
            if (folder.children[i].id == cardId) {
                folder.children.removeAt(i);
                break;
            }
        }
    }
}

namespace {

TreeNode newAddedFolder() {
    TreeNode folder(TreeNode().id, TreeNode::folderType);
    folder.properties.set(QStringLiteral("title"), newAddedFolderTitle());
    return folder;
}

} // namespace

bool Project::adoptStrayNodes() {
    QList<TreeNode> strays;
    for (qsizetype i = 0; i < tree.size();) {
        if (tree[i].isFolder())
            ++i;
        else
            strays.append(tree.takeAt(i));
    }
    if (strays.isEmpty())
        return false;

    QSet<QString> held;
    for (const TreeNode& folder : std::as_const(tree)) {
        for (const TreeNode& entry : folder.children)
            held.insert(entry.id);
    }
    QList<TreeNode> entries;
    for (TreeNode& stray : strays) {
        if (held.contains(stray.id))
            continue;
        held.insert(stray.id);
        entries.append(std::move(stray));
    }
    if (entries.isEmpty())
        return true;

    const QJsonValue title(newAddedFolderTitle());
    qsizetype index = -1;
    for (qsizetype i = 0; i < tree.size() && index < 0; ++i) {
        if (tree[i].properties.value(QStringLiteral("title")) == title)
            index = i;
    }
    if (index < 0) {
        tree.insert(0, newAddedFolder());
        index = 0;
    }
    entries.append(tree[index].children);
    tree[index].children = std::move(entries);
    return true;
}

void Project::resetTree(const QStringList& cardIds) {
    tree.clear();
    damaged = false;
    syncTreeWithCards(cardIds);
    // No cards: still the one folder they will go into.
    if (tree.isEmpty())
        tree.append(newAddedFolder());
}

const QList<TreeNode>& Project::syncTreeWithCards(const QStringList& cardIds) {
    if (cardIds.isEmpty()) {
        for (TreeNode& folder : tree)
            folder.children.clear();
        return tree;
    }

    const QString newAdded = newAddedFolderTitle();
    if (tree.isEmpty()) {
        TreeNode folder = newAddedFolder();
        QSet<QString> seen;
        for (const QString& cardId : cardIds) {
            if (!seen.contains(cardId)) {
                seen.insert(cardId);
                folder.children.append(TreeNode::metaCard(cardId));
            }
        }
        tree.append(folder);
        return tree;
    }

    QSet<QString> known;
    for (const TreeNode& folder : tree) {
        for (const TreeNode& entry : folder.children)
            known.insert(entry.id);
    }
    QStringList newIds;
    QSet<QString> seen;
    for (const QString& cardId : cardIds) {
        if (!known.contains(cardId) && !seen.contains(cardId)) {
            seen.insert(cardId);
            newIds.append(cardId);
        }
    }
    const QSet<QString> members(cardIds.cbegin(), cardIds.cend());
    for (TreeNode& folder : tree) {
        folder.children.removeIf(
            [&](const TreeNode& entry) { return !members.contains(entry.id); });
    }
    if (newIds.isEmpty())
        return tree;

    QList<TreeNode> entries;
    for (const QString& newId : newIds)
        entries.append(TreeNode::metaCard(newId));
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (tree[i].properties.value(QStringLiteral("title")) == QJsonValue(newAdded)) {
            TreeNode folder = tree.takeAt(i);
            entries.append(folder.children);
            folder.children = entries;
            tree.insert(0, std::move(folder));
            return tree;
        }
    }
    TreeNode folder = newAddedFolder();
    folder.children = entries;
    tree.insert(0, std::move(folder));
    return tree;
}

QString Project::toMarkdown(const QHash<QString, MetaCard>& cardsById) const {
    QStringList pieces{QStringLiteral("# ") + name};
    for (const TreeNode& folder : tree) {
        pieces.append(QStringLiteral("## ") +
                      folder.properties.value(QStringLiteral("title")).toString());
        const QString description =
            folder.properties.value(QStringLiteral("description")).toString();
        if (!description.isEmpty())
            pieces.append(description);
        for (const TreeNode& entry : folder.children) {
            const auto card = cardsById.constFind(entry.id);
            if (card == cardsById.cend())
                continue;
            pieces.append(QStringLiteral("### ") + card->title());
            pieces.append(card->content());
        }
    }
    return pieces.join(QStringLiteral("\n\n"));
}

} // namespace lumidex
