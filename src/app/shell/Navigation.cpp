#include "Navigation.h"

#include "GlobalState.h"
#include "QmlSingleton.h"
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

const QStringList& Navigation::registeredRoutes() {
    static const QStringList routes{QStringLiteral("/"), QStringLiteral("/card_view")};
    return routes;
}

bool Navigation::hasRoute(const QString& route) { return registeredRoutes().contains(route); }

QStringList Navigation::routes() const {
    QStringList names;
    for (const Entry& entry : m_stack)
        names.append(entry.route);
    return names;
}

bool Navigation::push(const QString& route, const QVariant& arguments, bool replace) {
    if (!hasRoute(route)) {
        logger().error(QStringLiteral("route has no screen"), {{"route", route}});
        return false;
    }
    if (replace && m_stack.size() > 1)
        m_stack.last() = {route, arguments};
    else
        m_stack.append({route, arguments});
    emit pushRequested(route, arguments, replace && m_stack.size() > 1);
    emit stackChanged();
    return true;
}

void Navigation::toCardViewScreen(const MetaCard& card, const QString& heroPrefix,
                                  bool offAndToNamed) {
    push(QStringLiteral("/card_view"),
         QVariant::fromValue(CardViewScreenArguments{card.clone(), heroPrefix}), offAndToNamed);
}

void Navigation::toCardViewScreenById(const QString& id, const QString& heroPrefix) {
    if (const MetaCard* card = GlobalState::metaCards().findById(id)) {
        toCardViewScreen(*card, heroPrefix);
        return;
    }
    QPointer<Navigation> self(this);
    m_cards.retrieveMetaCardById(id)
        .then(this,
              [self, id, heroPrefix](const std::optional<MetaCard>& card) {
                  if (!card) {
                      logger().error(QStringLiteral("card to open not found"), {{"id", id}});
                      return;
                  }
                  if (self)
                      self->toCardViewScreen(*card, heroPrefix);
              })
        .onFailed(this, [id](const std::exception& error) {
            logger().error(QStringLiteral("card to open not read"),
                           {{"id", id}, {"error", QString::fromUtf8(error.what())}});
        });
}

void Navigation::toCardViewScreenByTitle(const QString& title, const QString& heroPrefix) {
    m_cards.retrieveMetaCardByTitle(title)
        .then(this, [this, heroPrefix](const MetaCard& card) { toCardViewScreen(card, heroPrefix); })
        .onFailed(this, [title](const std::exception& error) {
            logger().info(QStringLiteral("no card to open by title"),
                          {{"title", title}, {"error", QString::fromUtf8(error.what())}});
        });
}

void Navigation::openLink(const QString& link) {
    if (const auto title = titleFromCardLink(link))
        toCardViewScreenByTitle(*title);
}

void Navigation::back() {
    if (m_stack.size() <= 1)
        return;
    m_stack.removeLast();
    emit popRequested(int(m_stack.size()));
    emit stackChanged();
}

void Navigation::backToHome() {
    if (m_stack.size() <= 1)
        return;
    m_stack.resize(1);
    emit popRequested(1);
    emit stackChanged();
}

void Navigation::reset() {
    m_stack.resize(1);
    emit resetRequested();
    emit stackChanged();
}

}  // namespace lumidex
