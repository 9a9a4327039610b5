#pragma once

#include "ChangeCounter.h"
#include "core/db/MyDatabase.h"
#include "RenameOutcome.h"
#include "core/project/Project.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lumidex {

// Reads and writes projects and card memberships. `projectsWatch` rises after
// every change to projects or memberships, `metaCardsWatch` after every
// change to memberships; both only after the write has succeeded, and both
// when another process changed the database. Create it on the UI thread.
class ProjectRepository : public QObject {
    Q_OBJECT
public:
    explicit ProjectRepository(MyDatabase& db, QObject* parent = nullptr);

    MyDatabase& database() const { return m_db; }
    ChangeCounter& projectsWatch() { return m_projectsWatch; }
    ChangeCounter& metaCardsWatch() { return m_metaCardsWatch; }

    // The stored row a screen's copy of a project was read from. Touched on
    // the database thread only, where reads and saves run in order.
    struct SeenRow {
        std::optional<ProjectRow> row;
    };

    // Saves the whole project (`updated_at` = now).
    QFuture<void> createOrUpdateProject(const Project& project);
    QFuture<bool> hasDuplicatedProjectName(const Project& project);
    // Fails when there is no such project.
    QFuture<Project> retrieveProjectById(const QString& projectId);
    // The same, remembering the stored row in `seen` for saveProjectIfUnchanged.
    QFuture<Project> retrieveProjectById(const QString& projectId, std::shared_ptr<SeenRow> seen);
    // A read-modify-write of the whole project: saves it (`updated_at` = now)
    // only while its stored row is still the one `seen` holds, and then
    // remembers the row written. False, with nothing written, when the row
    // was changed or deleted meanwhile (by another process or screen).
    QFuture<bool> saveProjectIfUnchanged(const Project& project, std::shared_ptr<SeenRow> seen);
    static QList<Project> listProjectsWithCounts(DbSession& s);
    QFuture<QList<Project>> listProjectsWithCounts();
    // Refreshed when projects or memberships change; most recently updated first.
    WatchSubscription watchListProjectsWithCounts(QObject* context,
                                                  std::function<void(QList<Project>)> onList,
                                                  std::function<void(const QString&)> onError = {});
    // The cards of `allCards`, in that order, that belong to the project.
    static QList<MetaCard> listMetaCardsByProjectId(DbSession& s, const QString& projectId,
                                                    const QList<MetaCard>& allCards);
    QFuture<QList<MetaCard>> listMetaCardsByProjectId(const QString& projectId,
                                                      const QList<MetaCard>& allCards);
    QFuture<QStringList> listProjectIdsOfMetaCard(const QString& cardId);
    // The project row and its memberships, in one transaction.
    QFuture<void> deleteProject(const QString& projectId);
    QFuture<void> deleteMetaCardOfProject(const QString& projectId, const QString& cardId);
    // Removes the card from every project; the counters rise once.
    static void deleteMetaCardFromProjects(DbSession& s, const QString& cardId);
    QFuture<void> deleteMetaCardFromProjects(const QString& cardId);
    // A pair that exists already is left unchanged.
    QFuture<void> batchCreateOrUpdateMetaCardProjectRow(const QList<MetaCardProject>& memberships);
    // The name only; `updated_at` stays. Fails for a name over 512 units.
    QFuture<void> updateProjectNameById(const QString& projectId, const QString& newName);
    // Trims the name and renames the project unless the name is empty, too
    // long or another project's; one step on the database thread.
    QFuture<RenameOutcome> renameProject(const QString& projectId, const QString& newName);
    // A new project named so, on the same terms and in one step.
    QFuture<RenameOutcome> createProject(const QString& name);

    // Raise the counters for a change made by a use-case that ran the
    // static operations itself (deleting a card); call after it committed.
    void membershipsChanged();

private:
    // Runs `write` as one transaction, then raises the counters named.
    template <class F>
    QFuture<void> write(F body, bool projects, bool memberships);

    MyDatabase& m_db;
    ChangeCounter m_projectsWatch;
    ChangeCounter m_metaCardsWatch;
};

}  // namespace lumidex
