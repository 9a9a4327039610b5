/*
 * Keeps the stack of open routes, their arguments and optional result callbacks. The QML StackView
 * follows it through pushRequested, popRequested and resetRequested. The screen helpers look cards
 * up in GlobalState's shared list first and otherwise ask the MetaCardRepository asynchronously.
 * Those continuations are given this object as their context, so they run on its thread. The "/"
 * entry exists from construction: closeWithResult, backToHome and reset keep it, and replace never
 * overwrites it. setInstance must be called before instance() or QML's create().
 */
#include "Navigation.h"

#include "GlobalState.h"
#include "QmlSingleton.h"
#include "UiMessages.h"
#include "core/markup/RichTextHtml.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"

#include <QPointer>

namespace lumidex {

namespace {
Navigation* g_navigation = nullptr;
}

Navigation::Navigation(MetaCardRepository& cards, QObject* parent)
    : QObject(parent), m_cards(cards) {}

Navigation& Navigation::instance() {
    Q_ASSERT(g_navigation);
    return *g_navigation;
}

void Navigation::setInstance(Navigation* navigation) { g_navigation = navigation; }

Navigation* Navigation::create(QQmlEngine*, QJSEngine*) { return exposeToQml(&instance()); }

const QStringList& Navigation::routeNames() {
    static const QStringList names{
        QStringLiteral("/"),           QStringLiteral("/edit_card"),
        QStringLiteral("/card_view"),  QStringLiteral("/card_children"),
        QStringLiteral("/cards_of_tag"), QStringLiteral("/cards_of_project"),
        QStringLiteral("/cloud_sync"), QStringLiteral("/search"),
        QStringLiteral("/trash"),      QStringLiteral("/privacy_policy"),
        QStringLiteral("/privacy"),    QStringLiteral("/user_agreement")};
    return names;
}

// hasRoute accepts exactly the names in routeNames. A helper naming any other route is rejected by
// push, which logs it.
const QStringList& Navigation::registeredRoutes() {
    // Screens of later work are placeholder pages until they land.
    return routeNames();
}

bool Navigation::hasRoute(const QString& route) { return registeredRoutes().contains(route); }

QStringList Navigation::routes() const {
    QStringList names;
    for (const Entry& entry : m_stack)
        names.append(entry.route);
    return names;
}

// An unknown route is logged and returns false, leaving the stack unchanged and emitting no
// signal.
bool Navigation::push(const QString& route, const QVariant& arguments, bool replace,
                      std::function<void(bool)> onResult) {
    if (!hasRoute(route)) {
        logger().error(QStringLiteral("route has no screen"), {{"route", route}});
        return false;
    }
    // Replacing needs an entry above "/"; at depth 1 the new entry is appended instead.
    if (replace && m_stack.size() > 1) {
        // A screen replaced after its work completed (an editor after saving)
        // hands its result on as if it had closed with success.
        auto replaced = std::exchange(m_stack.last(), Entry{route, arguments, std::move(onResult)});
        // The replaced entry's callback runs after the new entry is in place and before any signal
        // is emitted.
        if (replaced.onResult)
            replaced.onResult(true);
    } else {
        m_stack.append({route, arguments, std::move(onResult)});
    }
    emit pushRequested(route, arguments, replace && m_stack.size() > 1);
    emit stackChanged();
    return true;
}

void Navigation::toCardViewScreen(const MetaCard& card, const QString& heroPrefix,
                                  bool offAndToNamed) {
    push(QStringLiteral("/card_view"),
         QVariant::fromValue(CardViewScreenArguments{card.clone(), heroPrefix}), offAndToNamed);
}

void Navigation::toCardViewScreenById(const QString& id, const QString& heroPrefix,
                                      bool offAndToNamed) {
    if (const MetaCard* card = GlobalState::metaCards().findById(id)) {
        toCardViewScreen(*card, heroPrefix, offAndToNamed);
        return;
    }
    // The continuation opens the card only while this object still exists. A card the database
    // does not have is logged and nothing opens.
    QPointer<Navigation> self(this);
    m_cards.retrieveMetaCardById(id)
        .then(this,
              [self, id, heroPrefix, offAndToNamed](const std::optional<MetaCard>& card) {
                  if (!card) {
                      logger().error(QStringLiteral("card to open not found"), {{"id", id}});
                      return;
                  }
                  if (self)
                      self->toCardViewScreen(*card, heroPrefix, offAndToNamed);
              })
        .onFailed(this, [id](const std::exception& error) {
            logger().error(QStringLiteral("card to open not read"),
                           {{"id", id}, {"error", QString::fromUtf8(error.what())}});
        });
}

// The repository hands back a card rather than an optional, so a title with no card arrives as a
// failure. It is logged at info level, not as an error.
void Navigation::toCardViewScreenByTitle(const QString& title, const QString& heroPrefix) {
    m_cards.retrieveMetaCardByTitle(title)
        .then(this, [this, heroPrefix](const MetaCard& card) { toCardViewScreen(card, heroPrefix); })
        .onFailed(this, [title](const std::exception& error) {
            logger().info(QStringLiteral("no card to open by title"),
                          {{"title", title}, {"error", QString::fromUtf8(error.what())}});
        });
}

void Navigation::toEditCardScreen(const EditScreenArguments& arguments,
                                  std::function<void(bool)> onResult) {
    if (arguments.metaCard && !arguments.metaCard->isContentComplete()) {
        // A card of the shared list holds only the beginning of its content:
        // the editor gets the whole card, or it would save the beginning.
        m_cards.retrieveMetaCardById(arguments.metaCard->id())
            .then(this,
                  [this, arguments, onResult](const std::optional<MetaCard>& card) {
                      // A card that cannot be found is dropped silently: nothing is logged,
                      // nothing opens, and onResult is never called.
                      if (!card)
                          return;
                      EditScreenArguments whole = arguments;
                      whole.metaCard = *card;
                      // The method re-enters itself with the fetched card in place of the partial
                      // one from the shared list.
                      toEditCardScreen(whole, onResult);
                  })
            .onFailed(this, [](const std::exception& error) {
                logger().error(QStringLiteral("card not read"),
                               {{"error", QString::fromUtf8(error.what())}});
                // A read failure is logged and also shown as an error toast. onResult is not
                // called.
                UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
            });
        return;
    }
    push(QStringLiteral("/edit_card"), QVariant::fromValue(arguments), false, std::move(onResult));
}

void Navigation::toEditCardScreenFor(const QString& cardId, const QString& parentId,
                                     bool toEditedCardView, const QJSValue& onResult) {
    std::function<void(bool)> callback;
    // A value that is not callable leaves callback empty, so the pushed entry carries no result
    // handler.
    if (onResult.isCallable())
        callback = [onResult](bool saved) mutable { onResult.call({QJSValue(saved)}); };
    const auto open = [this, toEditedCardView, callback](std::optional<MetaCard> card,
                                                        QList<MetaCard> from) {
        toEditCardScreen({card ? std::optional(card->clone()) : std::nullopt, from,
                          toEditedCardView},
                         callback);
    };
    // A card id takes precedence over a parent id. Example: cardId "" with parentId "p1" looks up
    // "p1" and opens a new card whose from list holds a clone of p1. Both ids empty opens a new
    // card with no parents.
    const QString lookedUp = cardId.isEmpty() ? parentId : cardId;
    if (lookedUp.isEmpty()) {
        open(std::nullopt, {});
        return;
    }
    const bool isParent = cardId.isEmpty();
    const auto withCard = [open, isParent](const MetaCard& card) {
        if (isParent)
            open(std::nullopt, {card.clone()});
        else
            open(card, {});
    };
    // The shared list is tried first, and the repository only when the id is not in it.
    if (const MetaCard* card = GlobalState::metaCards().findById(lookedUp)) {
        withCard(*card);
        return;
    }
    m_cards.retrieveMetaCardById(lookedUp)
        .then(this,
              [withCard, lookedUp](const std::optional<MetaCard>& card) {
                  if (!card) {
                      logger().error(QStringLiteral("card to edit not found"), {{"id", lookedUp}});
                      return;
                  }
                  withCard(*card);
              })
        .onFailed(this, [lookedUp](const std::exception& error) {
            logger().error(QStringLiteral("card to edit not read"),
                           {{"id", lookedUp}, {"error", QString::fromUtf8(error.what())}});
        });
}

// Only the shared list is consulted; there is no database fallback, and a missing card is logged.
void Navigation::toCardChildrenScreen(const QString& cardId) {
    if (const MetaCard* card = GlobalState::metaCards().findById(cardId)) {
        push(QStringLiteral("/card_children"), QVariant::fromValue(card->clone()), false);
        return;
    }
    logger().error(QStringLiteral("card of children view not found"), {{"id", cardId}});
}

void Navigation::toCardsOfTagScreen(const QString& tag) {
    push(QStringLiteral("/cards_of_tag"), tag, false);
}

void Navigation::toCardsOfProjectScreen(const QString& projectId) {
    push(QStringLiteral("/cards_of_project"), projectId, false);
}

void Navigation::toSearchScreen(const QString& query) {
    push(QStringLiteral("/search"), query, false);
}

void Navigation::toTrashScreen() { push(QStringLiteral("/trash"), {}, false); }

void Navigation::toCloudSyncScreen() {
    // Checking the current route keeps repeated requests from stacking several sync screens.
    if (currentRoute() == QStringLiteral("/cloud_sync"))
        return;
    push(QStringLiteral("/cloud_sync"), {}, false);
}

void Navigation::toPrivacyScreen() { push(QStringLiteral("/privacy"), {}, false); }

void Navigation::toUserAgreementScreen() { push(QStringLiteral("/user_agreement"), {}, false); }

void Navigation::toPrivacyWithUserAgreementScreen() {
    push(QStringLiteral("/privacy_policy"), {}, false);
}

void Navigation::closeWithResult(bool result) {
    // At depth 1 nothing is popped and onResult is not called.
    if (m_stack.size() <= 1)
        return;
    Entry closed = m_stack.takeLast();
    // The stack shrinks and the signals go out before the callback runs, so a callback that pushes
    // again builds on the new stack. Example: at depth 3, popRequested(2) is emitted.
    emit popRequested(int(m_stack.size()));
    emit stackChanged();
    if (closed.onResult)
        closed.onResult(result);
}

void Navigation::openLink(const QString& link) {
    // Links that titleFromCardLink does not recognise as a card reference are ignored.
    if (const auto title = titleFromCardLink(link))
        toCardViewScreenByTitle(*title);
}

// Going back counts as leaving without success.
void Navigation::back() { closeWithResult(false); }

void Navigation::backToHome() {
    if (m_stack.size() <= 1)
        return;
    QList<Entry> closed = m_stack.mid(1);
    m_stack.resize(1);
    emit popRequested(1);
    emit stackChanged();
    // Callbacks run after the stack is trimmed, topmost first. Example: for [/, a, b], b's
    // callback runs, then a's, each with false.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        if (it->onResult)
            it->onResult(false);
}

// Unlike backToHome, the dropped entries' callbacks are not called.
void Navigation::reset() {
    m_stack.resize(1);
    emit resetRequested();
    emit stackChanged();
}

}  // namespace lumidex
