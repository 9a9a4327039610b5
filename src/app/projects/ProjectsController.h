#pragma once

#include "app/browse/NamedCountListModel.h"
#include "core/db/WatchSubscription.h"
#include "core/project/Project.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace lumidex {

class ConfigService;
class ProjectRepository;

// The projects tab: every project with its number of cards, pinned ones
// first, then the most recently updated. Creates, renames, deletes and pins.
class ProjectsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumidex::NamedCountListModel* projects READ projects CONSTANT)
    // A pin or unpin is being written; the pin buttons wait for it.
    Q_PROPERTY(bool pinning READ pinning NOTIFY pinningChanged)
public:
    explicit ProjectsController(QObject* parent = nullptr);
    ProjectsController(ProjectRepository& projects, ConfigService& config,
                       QObject* parent = nullptr);
    ~ProjectsController() override;

    NamedCountListModel* projects() { return &m_model; }
    bool pinning() const { return m_pinning; }

    // Pinned projects in pin order (stale ids skipped), then the others in
    // `projects`' order; projects without cards are listed too.
    static QList<Project> listProjects(const QList<Project>& projects,
                                       const QStringList& pinnedIds);

    // Each reports its outcome by a toast; `finished` follows it.
    Q_INVOKABLE void createProject(const QString& name);
    Q_INVOKABLE void renameProject(const QString& projectId, const QString& name);
    Q_INVOKABLE void deleteProject(const QString& projectId);
    // Pins or unpins as the project is shown; ignored while an earlier one runs.
    Q_INVOKABLE void togglePin(const QString& projectId);

signals:
    void pinningChanged();
    void finished(bool changed);

private:
    void loadPins();
    void setPinning(bool pinning);
    void show();
    void failed(const char* what, const std::exception& error);

    ProjectRepository& m_repository;
    ConfigService& m_config;
    NamedCountListModel m_model;
    WatchSubscription m_subscription;
    QList<Project> m_all;
    QStringList m_pins;
    bool m_pinning = false;
};

// The texts shown for a name that cannot be used; empty when it can.
QString projectNameProblem(const QString& trimmedName);

} // namespace lumidex
