#include "Project.h"

#include "core/util/Id.h"
#include "core/util/Logger.h"
#include "core/util/TimeUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace lumidex {

Project Project::fromName(const QString& name) {
    const QDateTime now = QDateTime::currentDateTime();
    return Project{.id = newId(),
                   .name = name.trimmed(),
                   .count = 0,
                   .tree = {},
                   .createdAt = now,
                   .updatedAt = now};
}

Project Project::fromRow(const ProjectRow& row, int count) {
    Project project{.id = row.id,
                    .name = row.name,
                    .count = count,
                    .tree = {},
                    .createdAt = row.createdAt,
                    .updatedAt = row.updatedAt};
    // One project whose tree cannot be read must not take the others down.
    try {
        project.tree = decodeTree(row.tree);
    } catch (const std::exception& error) {
        logger().error(QStringLiteral("project tree unreadable"),
                       {{"id", row.id}, {"error", QString::fromUtf8(error.what())}});
        project.damaged = true;
        return project;
    }
    if (project.adoptStrayNodes())
        logger().info(QStringLiteral("project tree had nodes outside folders"), {{"id", row.id}});
    return project;
}

ProjectRowsCompanion Project::toRow() const {
    if (damaged)
        throw std::logic_error("a damaged project is saved only after its tree was reset");
    ProjectRowsCompanion row;
    row.id = id;
    row.name = name;
    row.tree = encodeTree(tree);
    row.createdAt = createdAt;
    row.updatedAt = QDateTime::currentDateTime();
    return row;
}

QJsonObject Project::toJson() const {
    // A QJsonObject cannot keep key order; the tree goes through the ordered encoder.
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("count"), count);
    json.insert(QStringLiteral("tree"), QJsonDocument::fromJson(encodeTree(tree).toUtf8()).array());
    json.insert(QStringLiteral("createdAt"), toIsoLocal(createdAt));
    json.insert(QStringLiteral("updatedAt"), toIsoLocal(updatedAt));
    return json;
}

QString Project::toString() const {
    return QStringLiteral("Project{id: %1, name: %2, createdAt: %3, updatedAt: %4}")
        .arg(id, name, toIsoLocal(createdAt), toIsoLocal(updatedAt));
}

MetaCardProjectRowsCompanion MetaCardProject::toRow() const {
    MetaCardProjectRowsCompanion row;
    row.metaCardId = metaCardId;
    row.projectId = projectId;
    row.usedAt = std::optional<QDateTime>(); // explicitly NULL
    return row;
}

QString MetaCardProject::toString() const {
    return QStringLiteral("MetaCardProject{metaCardId: %1, projectId: %2, usedAt: %3}")
        .arg(metaCardId, projectId, usedAt ? toIsoLocal(*usedAt) : QStringLiteral("null"));
}

} // namespace lumidex
