#include "CardsOfProjectController.h"

#include "app/home/HomeController.h"
#include "app/preferences/Messages.h"
#include "app/shell/GlobalState.h"
#include "app/shell/UiMessages.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/BackupRequests.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace lumidex {

CardsOfProjectController::CardsOfProjectController(QObject* parent)
    : CardsOfProjectController(ServiceRegistry::instance().find<ProjectRepository>(),
                               ServiceRegistry::instance().find<MetaCardRepository>(), parent) {}

CardsOfProjectController::CardsOfProjectController(ProjectRepository& projects,
                                                   MetaCardRepository& cards, QObject* parent)
    : QObject(parent), m_projects(projects), m_cardRepository(cards) {
    connect(&GlobalState::instance(), &GlobalState::metaCardsChanged, this,
            &CardsOfProjectController::reloadCards);
    // Memberships added from other screens (the shared list does not change then).
    connect(&m_projects.metaCardsWatch(), &ChangeCounter::changed, this,
            &CardsOfProjectController::reloadCards);
    // The tree or the name may have been changed by another process.
    connect(&m_projects.database(), &MyDatabase::changedElsewhere, this, [this] {
        if (m_project)
            refreshProjectWithCards();
    });
}

CardsOfProjectController::~CardsOfProjectController() {
    close();
}

void CardsOfProjectController::setProjectId(const QString& projectId) {
    if (projectId == m_projectId && m_loadState != Loading)
        return;
    m_projectId = projectId;
    emit projectIdChanged();
    refreshProjectWithCards();
}

void CardsOfProjectController::setLoadState(LoadState state) {
    if (state == m_loadState)
        return;
    m_loadState = state;
    emit loadStateChanged();
}

void CardsOfProjectController::refreshProjectWithCards() {
    m_projects.retrieveProjectById(m_projectId, m_seen)
        .then(this,
              [this](const Project& project) {
                  const bool renamed = m_project && m_project->name != project.name;
                  m_project = project;
                  // Read again after a change elsewhere: the title follows.
                  if (renamed)
                      emit loadStateChanged();
                  if (project.damaged) {
                      m_cardsById.clear();
                      m_model.setTree({}, {});
                      setLoadState(Damaged);
                      return;
                  }
                  reloadCards();
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("project not loaded"),
                           {{"id", m_projectId}, {"error", errorText(error)}});
            m_project.reset();
            m_cardsById.clear();
            m_model.setTree({}, {});
            setLoadState(NotFound);
        });
}

void CardsOfProjectController::reloadCards() {
    // Until the shared list is complete, its absence would read as a project
    // without cards and empty every folder.
    if (!m_project || m_project->damaged || !HomeController::instance().loaded())
        return;
    const int request = ++m_cardsRequest;
    m_projects.listMetaCardsByProjectId(m_projectId, GlobalState::metaCards().cards())
        .then(this,
              [this, request](const QList<MetaCard>& cards) {
                  if (request == m_cardsRequest && m_project && !m_project->damaged)
                      setCards(cards);
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("project cards not read"),
                           {{"id", m_projectId}, {"error", errorText(error)}});
            UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
        });
}

void CardsOfProjectController::setCards(const QList<MetaCard>& cards) {
    m_cardsById.clear();
    QStringList ids;
    ids.reserve(cards.size());
    for (const MetaCard& card : cards) {
        if (m_leaving.contains(card.id()))
            continue;
        m_cardsById.insert(card.id(), card);
        ids.append(card.id());
    }
    m_project->syncTreeWithCards(ids);
    showTree();
    if (m_cardCount != ids.size()) {
        m_cardCount = int(ids.size());
        emit cardCountChanged();
    }
    setLoadState(Loaded);
}

void CardsOfProjectController::showTree() {
    if (m_project)
        m_model.setTree(m_project->tree, m_cardsById);
}

void CardsOfProjectController::refreshProject(std::function<void(bool)> done) {
    if (!m_modified) {
        m_modified = true;
        emit modifiedChanged();
    }
    showTree();
    // A lost arrangement must not pass unnoticed: failures are reported.
    m_projects.saveProjectIfUnchanged(*m_project, m_seen)
        .then(this,
              [this, done](bool saved) {
                  if (!saved)
                      changedElsewhere();
                  emit saveFinished(saved);
                  if (done)
                      done(saved);
              })
        .onFailed(this, [this, done](const std::exception& error) {
            logger().error(QStringLiteral("project not saved"),
                           {{"id", m_projectId}, {"error", errorText(error)}});
            UiMessages::instance().showError(QStringLiteral("Save failed"));
            emit saveFinished(false);
            if (done)
                done(false);
        });
}

void CardsOfProjectController::changedElsewhere() {
    logger().info(QStringLiteral("project changed elsewhere; edit not saved"),
                  {{"id", m_projectId}});
    UiMessages::instance().showError(
        QStringLiteral("The project was changed elsewhere; it has been read again"));
    refreshProjectWithCards();
}

int CardsOfProjectController::folderIndexOf(const QString& folderId) const {
    if (!m_project)
        return -1;
    for (int i = 0; i < m_project->tree.size(); ++i) {
        if (m_project->tree[i].id == folderId)
            return i;
    }
    return -1;
}

std::optional<std::pair<int, int>> CardsOfProjectController::placeOf(const QString& cardId) const {
    if (!m_project)
        return std::nullopt;
    for (int f = 0; f < m_project->tree.size(); ++f) {
        const QList<TreeNode>& entries = m_project->tree[f].children;
        for (int c = 0; c < entries.size(); ++c) {
            if (entries[c].id == cardId)
                return std::make_pair(f, c);
        }
    }
    return std::nullopt;
}

bool CardsOfProjectController::onFolderReorder(int oldIndex, int newIndex) {
    if (!loaded() || oldIndex == newIndex || !m_project->onFolderReorder(oldIndex, newIndex))
        return false;
    refreshProject();
    return true;
}

bool CardsOfProjectController::onCardReorder(int oldItemIndex, int oldListIndex, int newItemIndex,
                                             int newListIndex) {
    if (!loaded() || (oldItemIndex == newItemIndex && oldListIndex == newListIndex) ||
        !m_project->onCardReorder(oldItemIndex, oldListIndex, newItemIndex, newListIndex))
        return false;
    refreshProject();
    return true;
}

bool CardsOfProjectController::moveFolderBefore(const QString& folderId,
                                                const QString& beforeFolderId) {
    const int from = folderIndexOf(folderId);
    if (from < 0)
        return false;
    int to = int(m_project->tree.size()) - 1;
    if (!beforeFolderId.isEmpty()) {
        const int before = folderIndexOf(beforeFolderId);
        if (before < 0)
            return false;
        // The index once the folder is out of the list.
        to = before > from ? before - 1 : before;
    }
    return onFolderReorder(from, to);
}

bool CardsOfProjectController::moveCardTo(const QString& cardId, const QString& folderId,
                                          const QString& afterCardId) {
    const auto place = placeOf(cardId);
    const int target = folderIndexOf(folderId);
    if (!place || target < 0 || afterCardId == cardId)
        return false;
    int to = 0;
    if (!afterCardId.isEmpty()) {
        const auto anchor = placeOf(afterCardId);
        if (!anchor || anchor->first != target)
            return false;
        // The index once the card is out of its folder.
        to = anchor->second + (target == place->first && anchor->second > place->second ? 0 : 1);
    }
    return onCardReorder(place->second, place->first, to, target);
}

bool CardsOfProjectController::moveFolderBy(const QString& folderId, int delta) {
    const int from = folderIndexOf(folderId);
    if (from < 0)
        return false;
    return onFolderReorder(from, from + delta);
}

bool CardsOfProjectController::moveCardBy(const QString& cardId, int delta) {
    const auto place = placeOf(cardId);
    if (!loaded() || !place || delta == 0)
        return false;
    const auto [folder, index] = *place;
    QList<TreeNode>& tree = m_project->tree;
    const int size = int(tree[folder].children.size());
    int toFolder = folder, toIndex = index + delta;
    if (toIndex < 0 || toIndex >= size) {
        toFolder = folder + (delta < 0 ? -1 : 1);
        if (toFolder < 0 || toFolder >= tree.size())
            return false;
        toIndex = delta < 0 ? int(tree[toFolder].children.size()) : 0;
    }
    if (!m_project->onCardReorder(index, folder, toIndex, toFolder))
        return false;
    // The card stays in sight.
    if (!ProjectTreeModel::isExpanded(tree[toFolder]))
        m_project->setFolderExpansion(tree[toFolder].id, true);
    refreshProject();
    return true;
}

bool CardsOfProjectController::addNewFolder(const QString& name, const QString& description) {
    if (!loaded() || name.trimmed().isEmpty())
        return false;
    m_project->addNewFolder(name.trimmed(), description.trimmed());
    refreshProject();
    return true;
}

bool CardsOfProjectController::editFolder(const QString& folderId, const QString& name,
                                          const QString& description) {
    if (!loaded() || folderIndexOf(folderId) < 0 || name.trimmed().isEmpty())
        return false;
    m_project->editFolder(folderId, name.trimmed(), description.trimmed());
    refreshProject();
    return true;
}

bool CardsOfProjectController::setFolderExpansion(const QString& folderId, bool expanded) {
    if (!loaded() || folderIndexOf(folderId) < 0)
        return false;
    m_project->setFolderExpansion(folderId, expanded);
    refreshProject();
    return true;
}

QVariantMap CardsOfProjectController::folderFields(const QString& folderId) const {
    const int index = folderIndexOf(folderId);
    if (index < 0)
        return {};
    const TreeNode& folder = m_project->tree[index];
    return {{QStringLiteral("name"), folder.folderName()},
            {QStringLiteral("description"),
             folder.properties.value(QStringLiteral("description")).toString()}};
}

void CardsOfProjectController::askRemoveFolder(const QString& folderId) {
    const int index = folderIndexOf(folderId);
    if (!loaded() || index < 0)
        return;
    const TreeNode& folder = m_project->tree[index];
    for (const TreeNode& entry : folder.children) {
        if (m_cardsById.contains(entry.id)) {
            UiMessages::instance().showError(QStringLiteral("The folder is not empty"));
            return;
        }
    }
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Remove folder"),
        [self = QPointer<CardsOfProjectController>(this), folderId] {
            if (self)
                self->removeEmptyFolder(folderId);
            UiMessages::instance().closeDialog();
        },
        folder.folderName());
}

bool CardsOfProjectController::removeEmptyFolder(const QString& folderId) {
    if (!loaded() || folderIndexOf(folderId) < 0)
        return false;
    m_project->removeEmptyFolder(folderId);
    refreshProject();
    return true;
}

void CardsOfProjectController::askRemoveCard(const QString& cardId) {
    if (!loaded() || !m_cardsById.contains(cardId))
        return;
    auto busy = std::make_shared<bool>(false);
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Remove from project"),
        [self = QPointer<CardsOfProjectController>(this), cardId, busy] {
            if (!self) {
                UiMessages::instance().closeDialog();
                return;
            }
            if (*busy)
                return;
            *busy = true;
            self->deleteMetaCardFromProject(cardId,
                                            [](bool) { UiMessages::instance().closeDialog(); });
        },
        m_cardsById.value(cardId).title());
}

void CardsOfProjectController::deleteMetaCardFromProject(const QString& cardId,
                                                         std::function<void(bool)> done) {
    if (!loaded()) {
        if (done)
            done(false);
        return;
    }
    m_project->deleteMetaCardFromFolder(cardId);
    m_leaving.insert(cardId);
    m_cardsById.remove(cardId);
    showTree();
    const auto fail = [this, cardId, done](const std::exception& error) {
        logger().error(QStringLiteral("card not removed from project"),
                       {{"id", m_projectId}, {"card", cardId}, {"error", errorText(error)}});
        UiMessages::instance().showError(QStringLiteral("Save failed"));
        m_leaving.remove(cardId);
        reloadCards();
        if (done)
            done(false);
    };
    m_projects.saveProjectIfUnchanged(*m_project, m_seen)
        .then(this,
              [this, cardId, done, fail](bool saved) {
                  if (!saved) {
                      m_leaving.remove(cardId);
                      changedElsewhere();
                      if (done)
                          done(false);
                      return;
                  }
                  m_projects.deleteMetaCardOfProject(m_projectId, cardId)
                      .then(this,
                            [this, cardId, done] {
                                m_leaving.remove(cardId);
                                reloadCards();
                                if (done)
                                    done(true);
                            })
                      .onFailed(this, fail);
              })
        .onFailed(this, fail);
}

QVariantList CardsOfProjectController::folderChoices(const QString& cardId) const {
    QVariantList choices;
    if (!loaded())
        return choices;
    const auto place = placeOf(cardId);
    for (int f = 0; f < m_project->tree.size(); ++f) {
        const TreeNode& folder = m_project->tree[f];
        choices.append(QVariantMap{{QStringLiteral("id"), folder.id},
                                   {QStringLiteral("name"), folder.folderName()},
                                   {QStringLiteral("current"), place && place->first == f}});
    }
    return choices;
}

bool CardsOfProjectController::moveCardToFolder(const QString& cardId, const QString& folderId) {
    const auto place = placeOf(cardId);
    const int target = folderIndexOf(folderId);
    if (!loaded() || !place || target < 0 || target == place->first ||
        !m_project->onCardReorder(place->second, place->first, 0, target))
        return false;
    // Only a finished save is worth announcing.
    refreshProject([](bool ok) {
        if (ok)
            UiMessages::instance().showInfo(QStringLiteral("Move successfully"));
    });
    return true;
}

void CardsOfProjectController::copyAsMarkdown() {
    if (!loaded())
        return;
    // The shared list holds only the beginning of long contents.
    QStringList cut;
    for (const MetaCard& card : std::as_const(m_cardsById)) {
        if (!card.isContentComplete())
            cut.append(card.id());
    }
    if (cut.isEmpty()) {
        finishCopy(m_cardsById);
        return;
    }
    m_cardRepository.readContents(cut)
        .then(this,
              [this, cut](const QHash<QString, QString>& contents) {
                  QHash<QString, MetaCard> cards = m_cardsById;
                  for (const QString& id : cut) {
                      const auto content = contents.constFind(id);
                      if (content == contents.cend())
                          cards.remove(id); // deleted meanwhile
                      else if (cards.contains(id))
                          cards[id].setContent(*content);
                  }
                  finishCopy(std::move(cards));
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("project contents not read"),
                           {{"id", m_projectId}, {"error", errorText(error)}});
            UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
        });
}

void CardsOfProjectController::finishCopy(QHash<QString, MetaCard> cards) {
    if (!m_project)
        return;
    const QString markdown = m_project->toMarkdown(cards);
    logger().debug(QStringLiteral("Copied"),
                   {{"id", m_projectId}, {"chars", QString::number(markdown.size())}});
    QGuiApplication::clipboard()->setText(markdown);
    UiMessages::instance().showInfo(QStringLiteral("Copied as Markdown successfully"));
    emit copied(markdown);
}

void CardsOfProjectController::askResetTree() {
    if (m_loadState != Damaged)
        return;
    auto busy = std::make_shared<bool>(false);
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Reset the folders of this project?"),
        [self = QPointer<CardsOfProjectController>(this), busy] {
            if (!self) {
                UiMessages::instance().closeDialog();
                return;
            }
            if (*busy)
                return;
            *busy = true;
            self->resetTree([](bool) { UiMessages::instance().closeDialog(); });
        },
        Messages::tr(QStringLiteral("All its cards go into one folder \"@folder\"."),
                     {{"folder", newAddedFolderTitle()}}));
}

void CardsOfProjectController::resetTree(std::function<void(bool)> done) {
    if (m_loadState != Damaged || !m_project) {
        if (done)
            done(false);
        return;
    }
    const auto fail = [this, done](const std::exception& error) {
        logger().error(QStringLiteral("project folders not reset"),
                       {{"id", m_projectId}, {"error", errorText(error)}});
        UiMessages::instance().showError(QStringLiteral("Save failed"));
        emit saveFinished(false);
        if (done)
            done(false);
    };
    // The members in the shared list's order, as a sync would put them; any
    // not listed yet join the folder when they are.
    m_projects.listMetaCardsByProjectId(m_projectId, GlobalState::metaCards().cards())
        .then(this,
              [this, done, fail](const QList<MetaCard>& cards) {
                  if (!m_project)
                      return;
                  Project reset = *m_project;
                  QStringList ids;
                  for (const MetaCard& card : cards)
                      ids.append(card.id());
                  reset.resetTree(ids);
                  // Changed elsewhere since it was read: read again, reset nothing.
                  m_projects.saveProjectIfUnchanged(reset, m_seen)
                      .then(this,
                            [this, done](bool saved) {
                                if (!saved) {
                                    changedElsewhere();
                                    emit saveFinished(false);
                                    if (done)
                                        done(false);
                                    return;
                                }
                                logger().info(QStringLiteral("project folders reset"),
                                              {{"id", m_projectId}});
                                if (!m_modified) {
                                    m_modified = true;
                                    emit modifiedChanged();
                                }
                                emit saveFinished(true);
                                refreshProjectWithCards();
                                if (done)
                                    done(true);
                            })
                      .onFailed(this, fail);
              })
        .onFailed(this, fail);
}

void CardsOfProjectController::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (!m_modified)
        return;
    logger().info(QStringLiteral("Project has modified, try to sync if possible"),
                  {{"id", m_projectId}});
    BackupRequests::request(QStringLiteral("project modified"));
}

} // namespace lumidex
