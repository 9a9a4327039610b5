#include "ProjectsController.h"

#include "app/preferences/Messages.h"
#include "app/shell/UiMessages.h"
#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/repositories/ProjectRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

QString projectNameProblem(const QString& trimmedName) {
    switch (checkNewName(trimmedName)) {
    case RenameOutcome::EmptyName:
        return QStringLiteral("Project name cant be empty");
    case RenameOutcome::NameTooLong:
        return QStringLiteral("The name is too long (at most %1 characters)").arg(kMaxNameLength);
    default:
        return {};
    }
}

ProjectsController::ProjectsController(QObject* parent)
    : ProjectsController(ServiceRegistry::instance().find<ProjectRepository>(),
                         ConfigService::instance(), parent) {}

ProjectsController::ProjectsController(ProjectRepository& projects, ConfigService& config,
                                       QObject* parent)
    : QObject(parent), m_repository(projects), m_config(config), m_model(this) {
    connect(&m_config.watch(), &ChangeCounter::changed, this, &ProjectsController::loadPins);
    m_subscription = m_repository.watchListProjectsWithCounts(
        this,
        [this](QList<Project> listed) {
            m_all = std::move(listed);
            show();
        },
        [](const QString& error) {
            logger().error(QStringLiteral("projects not listed"), {{"error", error}});
        });
    loadPins();
}

ProjectsController::~ProjectsController() = default;

QList<Project> ProjectsController::listProjects(const QList<Project>& projects,
                                                const QStringList& pinnedIds) {
    return pinnedFirst(projects, pinnedIds, [](const Project& p) { return p.id; });
}

void ProjectsController::loadPins() {
    pinnedProjects(m_config)
        .then(this,
              [this](const QStringList& pins) {
                  m_pins = pins;
                  show();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("project pins not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
}

void ProjectsController::show() {
    const QSet<QString> pinned(m_pins.cbegin(), m_pins.cend());
    QList<NamedCountListModel::Item> items;
    for (const Project& project : listProjects(m_all, m_pins))
        items.append({project.id, project.name, project.count, pinned.contains(project.id),
                      project.damaged});
    m_model.setItems(std::move(items));
}

void ProjectsController::failed(const char* what, const std::exception& error) {
    logger().error(QString::fromLatin1(what), {{"error", QString::fromUtf8(error.what())}});
    UiMessages::instance().showError(QStringLiteral("Failed to save the change"));
    emit finished(false);
}

void ProjectsController::createProject(const QString& name) {
    // The check and the insert are one step, so a name taken meanwhile is
    // told as taken rather than as a failed save.
    m_repository.createProject(name)
        .then(this,
              [this, name](RenameOutcome outcome) {
                  switch (outcome) {
                  case RenameOutcome::Created:
                      break;
                  case RenameOutcome::NameTaken:
                      UiMessages::instance().showInfo(Messages::tr(
                          QStringLiteral("Project @project already created"), {{"project", name}}));
                      break;
                  default:
                      UiMessages::instance().showError(projectNameProblem(name.trimmed()));
                      break;
                  }
                  emit finished(outcome == RenameOutcome::Created);
              })
        .onFailed(this,
                  [this](const std::exception& error) { failed("project not created", error); });
}

void ProjectsController::renameProject(const QString& projectId, const QString& name) {
    const QString trimmed = name.trimmed();
    m_repository.renameProject(projectId, trimmed)
        .then(this,
              [this, trimmed](RenameOutcome outcome) {
                  switch (outcome) {
                  case RenameOutcome::Renamed:
                      break;
                  case RenameOutcome::NameTaken:
                      UiMessages::instance().showError(
                          Messages::tr(QStringLiteral("Project @project already exists"),
                                       {{"project", trimmed}}));
                      break;
                  default:
                      UiMessages::instance().showError(projectNameProblem(trimmed));
                      break;
                  }
                  emit finished(outcome == RenameOutcome::Renamed);
              })
        .onFailed(this,
                  [this](const std::exception& error) { failed("project not renamed", error); });
}

void ProjectsController::deleteProject(const QString& projectId) {
    m_repository.deleteProject(projectId)
        .then(this, [this] { emit finished(true); })
        .onFailed(this,
                  [this](const std::exception& error) { failed("project not deleted", error); });
}

void ProjectsController::setPinning(bool pinning) {
    if (pinning == m_pinning)
        return;
    m_pinning = pinning;
    emit pinningChanged();
}

void ProjectsController::togglePin(const QString& projectId) {
    // A second click before the first write is read back would decide on the
    // old pins and undo or repeat it.
    if (m_pinning)
        return;
    setPinning(true);
    QFuture<void> change = m_pins.contains(projectId) ? unpinProject(m_config, projectId)
                                                      : pinProject(m_config, projectId);
    change.then(this, [this] { return pinnedProjects(m_config); })
        .unwrap()
        .then(this,
              [this](const QStringList& pins) {
                  m_pins = pins;
                  show();
                  setPinning(false);
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("project pin not changed"),
                           {{"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Failed to save the change"));
            setPinning(false);
        });
}

} // namespace lumidex
