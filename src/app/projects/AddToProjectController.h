#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

namespace lumidex {

class ConfigService;
class ProjectRepository;

// Adds cards to a project chosen in the "Add to project" dialog (card view,
// children view, a tag's cards). The offered projects are in the projects
// tab's order; with one card, the projects holding it already cannot be chosen.
class AddToProjectController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One map per project: "id", "name", "enabled".
    Q_PROPERTY(QVariantList projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit AddToProjectController(QObject* parent = nullptr);
    AddToProjectController(ProjectRepository& projects, ConfigService& config,
                           QObject* parent = nullptr);

    QVariantList projects() const { return m_projects; }
    bool busy() const { return m_busy; }

    // Loads the choices for these cards, then emits `ready`; nothing for no ids.
    Q_INVOKABLE void prepare(const QStringList& cardIds);
    // Adds the prepared cards; "Add successfully" once they are stored.
    Q_INVOKABLE void addTo(const QString& projectId);

signals:
    void projectsChanged();
    void busyChanged();
    void ready();
    void added(bool ok);

private:
    void setBusy(bool busy);

    ProjectRepository& m_repository;
    ConfigService& m_config;
    QStringList m_cardIds;
    QVariantList m_projects;
    bool m_busy = false;
};

} // namespace lumidex
