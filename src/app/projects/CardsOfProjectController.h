#pragma once

#include "ProjectTreeModel.h"
#include "core/model/MetaCard.h"
#include "core/project/Project.h"
#include "core/repositories/ProjectRepository.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace lumidex {

class MetaCardRepository;

// The project screen's state ("/cards_of_project"), made by the screen with
// the route's project id and destroyed with it. Holds the loaded project,
// applies every edit of its tree and saves the whole project at once; follows
// the shared card list and the project memberships, bringing the tree in
// step with them. Nothing acts before the project is loaded. A save whose
// stored project was changed meanwhile (by another process) is refused and
// the project read again, so an edit never writes back an old tree or name.
class CardsOfProjectController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    Q_PROPERTY(LoadState loadState READ loadState NOTIFY loadStateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadStateChanged)
    Q_PROPERTY(QString name READ name NOTIFY loadStateChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY cardCountChanged)
    Q_PROPERTY(bool modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(lumidex::ProjectTreeModel* tree READ tree CONSTANT)
public:
    // Damaged: the project exists but its folders cannot be read; nothing is
    // shown or saved until the user resets them (askResetTree).
    enum LoadState { Loading, Loaded, NotFound, Damaged };
    Q_ENUM(LoadState)

    // With the registered services (as QML creates it).
    explicit CardsOfProjectController(QObject* parent = nullptr);
    CardsOfProjectController(ProjectRepository& projects, MetaCardRepository& cards,
                             QObject* parent = nullptr);
    // Closes (see close()).
    ~CardsOfProjectController() override;

    QString projectId() const { return m_projectId; }
    // Set once, from the route; loads the project.
    void setProjectId(const QString& projectId);
    LoadState loadState() const { return m_loadState; }
    bool loaded() const { return m_loadState == Loaded; }
    QString name() const { return m_project ? m_project->name : QString(); }
    int cardCount() const { return m_cardCount; }
    bool modified() const { return m_modified; }
    ProjectTreeModel* tree() { return &m_model; }
    // Null until read, and when there is no such project; a damaged one has
    // no tree.
    const Project* project() const { return m_project ? &*m_project : nullptr; }

    // (Re)loads the project and its cards; the tree brought in step is shown
    // but saved only with the next edit.
    void refreshProjectWithCards();

    // The edits; each is saved at once and gives false when it changed nothing
    // (not loaded, or indexes that no longer fit the tree).
    bool onFolderReorder(int oldIndex, int newIndex);
    bool onCardReorder(int oldItemIndex, int oldListIndex, int newItemIndex, int newListIndex);
    // Drops name rows by id: the tree may have been read again since the drag
    // started, so places are looked up now, and an id that is gone changes
    // nothing. An empty `beforeFolderId` is the end.
    Q_INVOKABLE bool moveFolderBefore(const QString& folderId, const QString& beforeFolderId);
    // Just after `afterCardId`, which must be in that folder; empty is first.
    Q_INVOKABLE bool moveCardTo(const QString& cardId, const QString& folderId,
                                const QString& afterCardId);
    // One place up (-1) or down (+1); a card leaving its folder's end goes to
    // the near end of the next or previous folder, which opens.
    Q_INVOKABLE bool moveFolderBy(const QString& folderId, int delta);
    Q_INVOKABLE bool moveCardBy(const QString& cardId, int delta);
    // Name and description are trimmed; the new folder stands at the top.
    Q_INVOKABLE bool addNewFolder(const QString& name, const QString& description);
    Q_INVOKABLE bool editFolder(const QString& folderId, const QString& name,
                                const QString& description);
    Q_INVOKABLE bool setFolderExpansion(const QString& folderId, bool expanded);
    // Refuses a folder that shows cards ("The folder is not empty"); asks first.
    Q_INVOKABLE void askRemoveFolder(const QString& folderId);
    bool removeEmptyFolder(const QString& folderId);
    // Asks first; "Ok" removes the card from the project.
    Q_INVOKABLE void askRemoveCard(const QString& cardId);
    // Saves the tree without the card, then deletes the membership; `done`
    // learns whether both succeeded.
    void deleteMetaCardFromProject(const QString& cardId, std::function<void(bool)> done = {});
    // The folders a card can be moved to, in tree order: maps with "id",
    // "name" and "current" (the folder holding it, which cannot be chosen).
    Q_INVOKABLE QVariantList folderChoices(const QString& cardId) const;
    // The card becomes the first of the folder; "Move successfully" once saved.
    Q_INVOKABLE bool moveCardToFolder(const QString& cardId, const QString& folderId);
    // The whole project, with the whole contents of its cards.
    Q_INVOKABLE void copyAsMarkdown();
    // A folder's name and description for the edit form.
    Q_INVOKABLE QVariantMap folderFields(const QString& folderId) const;
    // A damaged project only: asks first; "Ok" replaces its folders by one
    // "New added" folder holding all its cards, saves it and shows it.
    Q_INVOKABLE void askResetTree();
    void resetTree(std::function<void(bool)> done = {});
    // Once: after a change asks for a backup.
    Q_INVOKABLE void close();

signals:
    void projectIdChanged();
    void loadStateChanged();
    void cardCountChanged();
    void modifiedChanged();
    // After each save of an edit, successful or not (tests, the screen).
    void saveFinished(bool ok);
    // The Markdown is on the clipboard.
    void copied(const QString& markdown);

private:
    void setLoadState(LoadState state);
    void reloadCards();
    void setCards(const QList<MetaCard>& cards);
    void showTree();
    // Marks the project modified and saves it; `done` learns the outcome.
    void refreshProject(std::function<void(bool)> done = {});
    // A save found the stored project changed: says so and reads it again.
    void changedElsewhere();
    int folderIndexOf(const QString& folderId) const;
    // The folder holding the card and the card's place in it.
    std::optional<std::pair<int, int>> placeOf(const QString& cardId) const;
    void finishCopy(QHash<QString, MetaCard> cards);

    ProjectRepository& m_projects;
    MetaCardRepository& m_cardRepository;
    ProjectTreeModel m_model;
    QString m_projectId;
    std::optional<Project> m_project;
    // The stored row m_project stems from, for the saves to compare with.
    std::shared_ptr<ProjectRepository::SeenRow> m_seen =
        std::make_shared<ProjectRepository::SeenRow>();
    QHash<QString, MetaCard> m_cardsById;
    // Cards on their way out of the project: kept out of reloads until the
    // membership is gone, or they would come back as new cards.
    QSet<QString> m_leaving;
    LoadState m_loadState = Loading;
    int m_cardCount = 0;
    int m_cardsRequest = 0;
    bool m_modified = false;
    bool m_closed = false;
};

} // namespace lumidex
