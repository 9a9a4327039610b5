#include "TreeNode.h"

#include "core/util/Id.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace lumidex {

const QString TreeNode::folderType = QStringLiteral("folder");
const QString TreeNode::metaCardType = QStringLiteral("meta_card");

namespace {

QString compactJson(const QJsonValue& value) {
    // QJsonDocument only writes arrays and objects; wrap and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// A QJsonObject sorts its keys; the properties that this application writes
// come back in the order it writes them, any others after them.
NodeProperties propertiesFromJson(const QJsonObject& object) {
    static const QStringList known = {QStringLiteral("title"), QStringLiteral("description"),
                                      QStringLiteral("expanded")};
    NodeProperties properties;
    for (const QString& key : known) {
        if (object.contains(key))
            properties.set(key, object.value(key));
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            properties.set(it.key(), it.value());
    }
    return properties;
}

}  // namespace

bool NodeProperties::contains(const QString& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QJsonValue NodeProperties::value(const QString& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

void NodeProperties::set(const QString& key, const QJsonValue& value) {
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

TreeNode::TreeNode() : id(newId()) {}

TreeNode::TreeNode(QString nodeId, QString nodeType) : id(std::move(nodeId)), type(std::move(nodeType)) {}

TreeNode TreeNode::folder(const QString& title, const QString& description) {
    TreeNode node(newId(), folderType);
    node.properties.set(QStringLiteral("title"), title);
    node.properties.set(QStringLiteral("description"), description);
    return node;
}

TreeNode TreeNode::metaCard(const QString& cardId) {
    return TreeNode(cardId, metaCardType);
}

QString TreeNode::folderName() const {
    if (!isFolder())
        throw std::logic_error("This treeNode doesn't belong to folder type, cant get folderName");
    const QJsonValue title = properties.value(QStringLiteral("title"));
    return title.isString() ? title.toString() : newAddedFolderTitle();
}

TreeNode TreeNode::fromJson(const QJsonObject& json) {
    const QJsonValue type = json.value(QStringLiteral("type"));
    if (!type.isString())
        throw std::runtime_error("tree node without a text type");
    const QJsonValue id = json.value(QStringLiteral("id"));
    TreeNode node(id.isString() ? id.toString() : newId(), type.toString());
    node.properties = propertiesFromJson(json.value(QStringLiteral("properties")).toObject());
    for (const QJsonValue& child : json.value(QStringLiteral("children")).toArray()) {
        if (!child.isObject())
            throw std::runtime_error("tree node child is not an object");
        node.children.append(fromJson(child.toObject()));
    }
    return node;
}

void TreeNode::appendJson(QString& out) const {
    out += QStringLiteral("{\"id\":") + compactJson(id);
    out += QStringLiteral(",\"type\":") + compactJson(type);
    out += QStringLiteral(",\"properties\":{");
    bool first = true;
    for (const auto& [key, value] : properties.entries()) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += compactJson(key) + QLatin1Char(':') + compactJson(value);
    }
    out += QStringLiteral("},\"children\":[");
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        children[i].appendJson(out);
    }
    out += QStringLiteral("]}");
}

QString newAddedFolderTitle() {
    return QCoreApplication::translate("lumidex", "New added");
}

QString encodeTree(const QList<TreeNode>& tree) {
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        tree[i].appendJson(out);
    }
    out += QLatin1Char(']');
    return out;
}

QList<TreeNode> decodeTree(const QString& text) {
    QList<TreeNode> tree;
    if (text.isEmpty())
        return tree;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error("project tree is not a JSON array: " +
                                 error.errorString().toStdString());
    for (const QJsonValue& node : doc.array()) {
        if (!node.isObject())
            throw std::runtime_error("project tree holds a value that is not an object");
        tree.append(TreeNode::fromJson(node.toObject()));
    }
    return tree;
}

}  // namespace lumidex
