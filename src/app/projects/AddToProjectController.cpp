#include "AddToProjectController.h"

#include "ProjectsController.h"
#include "app/shell/UiMessages.h"
#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/repositories/ProjectRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QSet>

namespace lumidex {

AddToProjectController::AddToProjectController(QObject* parent)
    : AddToProjectController(ServiceRegistry::instance().find<ProjectRepository>(),
                             ConfigService::instance(), parent) {}

AddToProjectController::AddToProjectController(ProjectRepository& projects, ConfigService& config,
                                               QObject* parent)
    : QObject(parent), m_repository(projects), m_config(config) {}

void AddToProjectController::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AddToProjectController::prepare(const QStringList& cardIds) {
    if (cardIds.isEmpty() || m_busy)
        return;
    m_cardIds = cardIds;
    setBusy(true);
    struct Choices {
        QStringList pins;
        QList<Project> projects;
        QStringList holding;
    };
    auto choices = std::make_shared<Choices>();
    pinnedProjects(m_config)
        .then(this,
              [this, choices](const QStringList& pins) {
                  choices->pins = pins;
                  return m_repository.listProjectsWithCounts();
              })
        .unwrap()
        .then(this,
              [this, choices](const QList<Project>& projects) {
                  choices->projects = projects;
                  // Several cards may be added anywhere: some may be missing there.
                  if (m_cardIds.size() != 1)
                      return QtFuture::makeReadyFuture(QStringList());
                  return m_repository.listProjectIdsOfMetaCard(m_cardIds.first());
              })
        .unwrap()
        .then(this,
              [this, choices](const QStringList& holding) {
                  const QSet<QString> disabled(holding.cbegin(), holding.cend());
                  m_projects.clear();
                  for (const Project& project :
                       ProjectsController::listProjects(choices->projects, choices->pins)) {
                      m_projects.append(QVariantMap{{"id", project.id},
                                                    {"name", project.name},
                                                    {"enabled", !disabled.contains(project.id)}});
                  }
                  emit projectsChanged();
                  setBusy(false);
                  emit ready();
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("projects not listed"),
                           {{"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Failed to add to project"));
            setBusy(false);
        });
}

void AddToProjectController::addTo(const QString& projectId) {
    if (m_cardIds.isEmpty() || projectId.isEmpty() || m_busy)
        return;
    QList<MetaCardProject> memberships;
    for (const QString& id : std::as_const(m_cardIds))
        memberships.append({id, projectId, std::nullopt});
    setBusy(true);
    m_repository.batchCreateOrUpdateMetaCardProjectRow(memberships)
        .then(this,
              [this] {
                  setBusy(false);
                  UiMessages::instance().showInfo(QStringLiteral("Add successfully"));
                  emit added(true);
              })
        .onFailed(this, [this, projectId](const std::exception& error) {
            logger().error(QStringLiteral("cards not added to project"),
                           {{"project", projectId}, {"error", QString::fromUtf8(error.what())}});
            setBusy(false);
            UiMessages::instance().showError(QStringLiteral("Failed to add to project"));
            emit added(false);
        });
}

} // namespace lumidex
