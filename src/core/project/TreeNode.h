#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace lumidex {

// Node properties in insertion order (the stored JSON keeps that order).
class NodeProperties {
public:
    bool contains(const QString& key) const;
    QJsonValue value(const QString& key) const;
    // Replaces the value in place, or appends a new key at the end.
    void set(const QString& key, const QJsonValue& value);
    const QList<QPair<QString, QJsonValue>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool operator==(const NodeProperties&) const = default;

private:
    QList<QPair<QString, QJsonValue>> m_entries;
};

// One node of a project's folder tree: a top-level folder, or a card entry
// (its id is the card's id) inside a folder.
struct TreeNode {
    static const QString folderType;    // "folder"
    static const QString metaCardType;  // "meta_card"

    QString id;
    QString type;
    NodeProperties properties;
    QList<TreeNode> children;

    TreeNode();  // a fresh id, no type
    TreeNode(QString id, QString type);

    bool operator==(const TreeNode&) const = default;

    static TreeNode folder(const QString& title, const QString& description);
    static TreeNode metaCard(const QString& cardId);

    bool isFolder() const { return type == folderType; }
    // The folder's title, or the translated "New added" when it has none.
    // Throws for any other node.
    QString folderName() const;

    // Lenient: a missing or null id gets a fresh one, missing properties and
    // children are empty; `type` must be a string.
    static TreeNode fromJson(const QJsonObject& json);
    // Keys "id", "type", "properties", "children" in this order.
    void appendJson(QString& out) const;
};

// The title of the folder that collects newly added cards, in the current language.
QString newAddedFolderTitle();

// The stored `tree` text: a JSON array of node objects; the empty text is
// the empty tree. Decoding throws when the text is not an array of objects.
QString encodeTree(const QList<TreeNode>& tree);
QList<TreeNode> decodeTree(const QString& text);

}  // namespace lumidex
