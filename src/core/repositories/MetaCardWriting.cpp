// The writing side of MetaCardRepository: a card with everything it owns.
#include "MetaCardRepository.h"

#include "core/util/Logger.h"

#include <QHash>

#include <stdexcept>

namespace lumidex {

namespace {

QString bracketed(const QString& title) {
    return QStringLiteral("[[") + title + QStringLiteral("]]");
}

}  // namespace

MetaCardRepository::MetaCardRepository(MyDatabase& db, KeyValueStore& store)
    : m_db(db), m_store(store) {}

void MetaCardRepository::createOrUpdateMetaCard(DbSession& s, const MetaCard& card) {
    logger().info(QStringLiteral("createOrUpdateMetaCard"), {{"card", card.toString()}});

    QString content = card.content();
    const std::optional<QString> storedTitle = s.retrieveTitleOfMetaCardRow(card.id());
    if (storedTitle && *storedTitle != card.title()) {
        logger().info(QStringLiteral("update referenced title"),
                      {{"from", bracketed(*storedTitle)},
                       {"to", bracketed(card.title())},
                       {"id", card.id()}});
        s.updateReferencedMetaCardsByChangedTitle(bracketed(*storedTitle), bracketed(card.title()),
                                                  card.id());
        // A card that refers to itself keeps a working reference.
        content.replace(bracketed(*storedTitle), bracketed(card.title()));
    }

    MetaCardRowsCompanion row = card.toMetaCardRow();
    row.content = content;
    s.createOrUpdateMetaCardRow(row);

    QHash<QString, QString> tagIdByName;
    if (!card.tags().isEmpty()) {
        QList<TagRowsCompanion> tags;
        tags.reserve(card.tags().size());
        for (const QString& name : card.tags()) {
            TagRowsCompanion tag;
            tag.name = name;
            tags.append(tag);
        }
        s.batchCreateOrUpdateTagRow(tags);
        for (const TagRow& tag : s.listTagsByName(card.tags()))
            tagIdByName.insert(tag.name, tag.id);
    }

    s.deleteTagsOfMetaCard(card.id());
    QList<MetaCardTagRowsCompanion> tagLinks;
    for (const QString& name : card.tags()) {
        MetaCardTagRowsCompanion link;
        link.metaCardId = card.id();
        const auto tagId = tagIdByName.constFind(name);
        if (tagId == tagIdByName.cend())
            throw std::runtime_error("tag row missing after insert: " + name.toStdString());
        link.tagId = *tagId;
        tagLinks.append(link);
    }
    s.batchCreateOrUpdateMetaCardTagRow(tagLinks);

    s.deleteParentsOfMetaCard(card.id());
    QList<EdgeRowsCompanion> edges;
    for (const MetaCard& parent : card.from()) {
        EdgeRowsCompanion edge;
        edge.metaCardId = card.id();
        edge.parentMetaCardId = parent.id();
        edges.append(edge);
    }
    s.batchCreateOrUpdateEdgeRow(edges);

    s.deleteReferencesOfMetaCard(card.id());
    QList<ReferenceRowsCompanion> references;
    for (const MetaCard& target : card.references()) {
        ReferenceRowsCompanion reference;
        reference.metaCardId = card.id();
        reference.referenceMetaCardId = target.id();
        references.append(reference);
    }
    s.batchCreateOrUpdateReferenceRow(references);
}

QFuture<void> MetaCardRepository::createOrUpdateMetaCard(const MetaCard& card) {
    return m_db.transaction([card](DbSession& s) { createOrUpdateMetaCard(s, card); });
}

void MetaCardRepository::deleteMetaCardById(DbSession& s, const QString& id) {
    logger().info(QStringLiteral("Delete metaCard"), {{"id", id}});
    s.transaction([&] {
        s.deleteMetaCardRowById(id);
        s.deleteTagsOfMetaCard(id);
        s.deleteParentsOfMetaCard(id);
        s.deleteReferencesOfMetaCard(id);
    });
}

QFuture<void> MetaCardRepository::deleteMetaCardById(const QString& id) {
    return m_db.run([id](DbSession& s) { deleteMetaCardById(s, id); });
}

bool MetaCardRepository::hasDuplicatedTitle(DbSession& s, const QString& title,
                                            const QString& id) {
    return s.hasDuplicatedTitle(title, id);
}

QFuture<bool> MetaCardRepository::hasDuplicatedTitle(const QString& title, const QString& id) {
    return m_db.run([title, id](DbSession& s) { return s.hasDuplicatedTitle(title, id); });
}

void MetaCardRepository::touchMetaCardRow(DbSession& s, const QString& id, const QDateTime& now) {
    s.updateMetaCardRowUpdatedAt(id, now.addSecs(-5));
}

void MetaCardRepository::touchMetaCardRow(const QString& id) {
    m_db.updateMetaCardRowUpdatedAt(id, QDateTime::currentDateTime().addSecs(-5));
}

void MetaCardRepository::touchTagRow(const QString& name) {
    m_db.updateTagRowUpdatedAt(name, QDateTime::currentDateTime());
}

void MetaCardRepository::updateNameOfTagRow(const QString& oldName, const QString& newName) {
    m_db.updateTagRowName(oldName, newName, QDateTime::currentDateTime());
}

RenameOutcome MetaCardRepository::renameTag(DbSession& s, const QString& oldName,
                                            const QString& newName) {
    const QString name = newName.trimmed();
    if (const RenameOutcome outcome = checkNewName(name); outcome != RenameOutcome::Renamed)
        return outcome;
    if (name == oldName)
        return RenameOutcome::Renamed;
    RenameOutcome outcome = RenameOutcome::Renamed;
    s.transaction([&] {
        if (!s.listTagsByName({name}).isEmpty()) {
            outcome = RenameOutcome::NameTaken;
            return;
        }
        s.updateTagRowName(oldName, name, QDateTime::currentDateTime());
    });
    return outcome;
}

QFuture<RenameOutcome> MetaCardRepository::renameTag(const QString& oldName,
                                                     const QString& newName) {
    return m_db.run(
        [oldName, newName](DbSession& s) { return renameTag(s, oldName, newName); });
}

}  // namespace lumidex
