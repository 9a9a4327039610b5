#include "ProjectRepository.h"

#include <QPointer>
#include <QSet>

namespace lumidex {

namespace {

std::optional<ProjectRow> storedRow(DbSession& s, const QString& id) {
    Statement statement =
        s.connection().prepare(QStringLiteral("SELECT * FROM project_rows WHERE id = ?1"));
    statement.bind(1, id);
    if (!statement.step())
        return std::nullopt;
    return ProjectRow::fromStatement(statement);
}

} // namespace

ProjectRepository::ProjectRepository(MyDatabase& db, QObject* parent) : QObject(parent), m_db(db) {
    // Nothing tells which projects another process changed: all may have.
    connect(&m_db, &MyDatabase::changedElsewhere, this, [this] {
        m_projectsWatch.raise();
        m_metaCardsWatch.raise();
    });
}

template <class F> QFuture<void> ProjectRepository::write(F body, bool projects, bool memberships) {
    // Raised on the database thread right after the commit, so the future
    // completes with the counters already up to date.
    QPointer<ProjectRepository> self(this);
    return m_db.run([body, projects, memberships, self](DbSession& s) mutable {
        s.transaction([&] { body(s); });
        if (!self)
            return;
        if (projects)
            self->m_projectsWatch.raise();
        if (memberships)
            self->m_metaCardsWatch.raise();
    });
}

void ProjectRepository::membershipsChanged() {
    m_projectsWatch.raise();
    m_metaCardsWatch.raise();
}

QFuture<void> ProjectRepository::createOrUpdateProject(const Project& project) {
    // The row is made on the database thread: a damaged project refuses
    // there, as a failed future rather than a throw at the caller.
    return write([project](DbSession& s) { s.createOrUpdateProjectRow(project.toRow()); }, true,
                 false);
}

QFuture<bool> ProjectRepository::hasDuplicatedProjectName(const Project& project) {
    return m_db.run([name = project.name, id = project.id](DbSession& s) {
        return s.hasDuplicatedProjectName(name, id);
    });
}

QFuture<Project> ProjectRepository::retrieveProjectById(const QString& projectId) {
    return m_db.run(
        [projectId](DbSession& s) { return Project::fromRow(s.retrieveProjectsById(projectId)); });
}

QList<Project> ProjectRepository::listProjectsWithCounts(DbSession& s) {
    const QList<ProjectRow> rows = s.listProjectRows();
    QHash<QString, int> counts;
    for (const ListProjectsWithMetaCardCountsResult& count : s.listProjectsWithMetaCardCounts())
        counts.insert(count.projectId, count.count);
    QList<Project> projects;
    projects.reserve(rows.size());
    for (const ProjectRow& row : rows)
        projects.append(Project::fromRow(row, counts.value(row.id, 0)));
    return projects;
}

WatchSubscription
ProjectRepository::watchListProjectsWithCounts(QObject* context,
                                               std::function<void(QList<Project>)> onList,
                                               std::function<void(const QString&)> onError) {
    // The counts follow the memberships: cards added, removed or deleted.
    return m_db.watch(
        TableSet(Table::ProjectRows) | Table::MetaCardProjectRows,
        [](DbSession& s) { return listProjectsWithCounts(s); }, context, std::move(onList),
        std::move(onError));
}

QFuture<Project> ProjectRepository::retrieveProjectById(const QString& projectId,
                                                        std::shared_ptr<SeenRow> seen) {
    return m_db.run([projectId, seen](DbSession& s) {
        const ProjectRow row = s.retrieveProjectsById(projectId);
        seen->row = row;
        return Project::fromRow(row);
    });
}

QFuture<bool> ProjectRepository::saveProjectIfUnchanged(const Project& project,
                                                        std::shared_ptr<SeenRow> seen) {
    QPointer<ProjectRepository> self(this);
    // The row is made on the database thread: a damaged project refuses
    // there, as a failed future rather than a throw at the caller.
    return m_db.run([project, seen, self](DbSession& s) {
        const bool saved = s.transaction([&] {
            if (!seen->row || storedRow(s, project.id) != seen->row)
                return false;
            s.createOrUpdateProjectRow(project.toRow());
            seen->row = storedRow(s, project.id);
            return true;
        });
        if (saved && self)
            self->m_projectsWatch.raise();
        return saved;
    });
}

QFuture<QList<Project>> ProjectRepository::listProjectsWithCounts() {
    return m_db.run([](DbSession& s) { return listProjectsWithCounts(s); });
}

QList<MetaCard> ProjectRepository::listMetaCardsByProjectId(DbSession& s, const QString& projectId,
                                                            const QList<MetaCard>& allCards) {
    QSet<QString> members;
    for (const MetaCardProjectRow& row : s.listMetaCardsByProjectId(projectId))
        members.insert(row.metaCardId);
    QList<MetaCard> cards;
    for (const MetaCard& card : allCards) {
        if (members.contains(card.id()))
            cards.append(card);
    }
    return cards;
}

QFuture<QList<MetaCard>>
ProjectRepository::listMetaCardsByProjectId(const QString& projectId,
                                            const QList<MetaCard>& allCards) {
    return m_db.run([projectId, allCards](DbSession& s) {
        return listMetaCardsByProjectId(s, projectId, allCards);
    });
}

QFuture<QStringList> ProjectRepository::listProjectIdsOfMetaCard(const QString& cardId) {
    return m_db.run([cardId](DbSession& s) { return s.listProjectIdsOfMetaCard(cardId); });
}

QFuture<void> ProjectRepository::deleteProject(const QString& projectId) {
    return write([projectId](DbSession& s) { s.deleteProjectWithMetaCards(projectId); }, true,
                 false);
}

QFuture<void> ProjectRepository::deleteMetaCardOfProject(const QString& projectId,
                                                         const QString& cardId) {
    return write(
        [projectId, cardId](DbSession& s) { s.deleteMetaCardOfProject(projectId, cardId); }, true,
        true);
}

void ProjectRepository::deleteMetaCardFromProjects(DbSession& s, const QString& cardId) {
    for (const QString& projectId : s.listProjectIdsOfMetaCard(cardId))
        s.deleteMetaCardOfProject(projectId, cardId);
}

QFuture<void> ProjectRepository::deleteMetaCardFromProjects(const QString& cardId) {
    return write([cardId](DbSession& s) { deleteMetaCardFromProjects(s, cardId); }, true, true);
}

QFuture<void> ProjectRepository::batchCreateOrUpdateMetaCardProjectRow(
    const QList<MetaCardProject>& memberships) {
    QList<MetaCardProjectRowsCompanion> rows;
    for (const MetaCardProject& membership : memberships)
        rows.append(membership.toRow());
    return write([rows](DbSession& s) { s.batchCreateOrUpdateMetaCardProjectRow(rows); }, true,
                 true);
}

QFuture<void> ProjectRepository::updateProjectNameById(const QString& projectId,
                                                       const QString& newName) {
    return write(
        [projectId, newName](DbSession& s) { s.updateProjectNameById(newName, projectId); }, true,
        false);
}

QFuture<RenameOutcome> ProjectRepository::renameProject(const QString& projectId,
                                                        const QString& newName) {
    QPointer<ProjectRepository> self(this);
    return m_db.run([projectId, name = newName.trimmed(), self](DbSession& s) {
        RenameOutcome outcome = checkNewName(name);
        if (outcome != RenameOutcome::Renamed)
            return outcome;
        s.transaction([&] {
            if (s.hasDuplicatedProjectName(name, projectId))
                outcome = RenameOutcome::NameTaken;
            else
                s.updateProjectNameById(name, projectId);
        });
        if (outcome == RenameOutcome::Renamed && self)
            self->m_projectsWatch.raise();
        return outcome;
    });
}

QFuture<RenameOutcome> ProjectRepository::createProject(const QString& name) {
    QPointer<ProjectRepository> self(this);
    return m_db.run([project = Project::fromName(name), self](DbSession& s) {
        RenameOutcome outcome = checkNewName(project.name);
        if (outcome != RenameOutcome::Created)
            return outcome;
        s.transaction([&] {
            if (s.hasDuplicatedProjectName(project.name, project.id))
                outcome = RenameOutcome::NameTaken;
            else
                s.createOrUpdateProjectRow(project.toRow());
        });
        if (outcome == RenameOutcome::Created && self)
            self->m_projectsWatch.raise();
        return outcome;
    });
}

} // namespace lumidex
