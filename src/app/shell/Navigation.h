#pragma once

#include "RouteArguments.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QQmlEngine>

#include <functional>

namespace lumidex {

class MetaCardRepository;

// The named routes and the navigation stack. The QML StackView follows the
// intents this object emits (pushRequested, popRequested), so the stack here
// is the truth that tests drive and observe.
class Navigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
public:
    explicit Navigation(MetaCardRepository& cards, QObject* parent = nullptr);
    static Navigation& instance();
    static void setInstance(Navigation* navigation);
    static Navigation* create(QQmlEngine*, QJSEngine*);

    // The twelve route names in registration order.
    static const QStringList& routeNames();
    // Routes whose screens exist in this build.
    static const QStringList& registeredRoutes();
    Q_INVOKABLE static bool hasRoute(const QString& route);

    QString currentRoute() const { return m_stack.last().route; }
    int depth() const { return int(m_stack.size()); }
    QStringList routes() const;
    QVariant argumentsAt(int index) const { return m_stack.value(index).arguments; }

    void toCardViewScreen(const MetaCard& card, const QString& heroPrefix = {},
                          bool offAndToNamed = false);
    // Looks the card up in the shared list (then the database) by id.
    // `offAndToNamed`: the card view replaces the current screen.
    Q_INVOKABLE void toCardViewScreenById(const QString& id, const QString& heroPrefix = {},
                                          bool offAndToNamed = false);

    // "/edit_card". `onResult` learns whether a card was saved once the editor
    // is left.
    void toEditCardScreen(const EditScreenArguments& arguments,
                          std::function<void(bool)> onResult = {});
    // For QML: a new card (empty ids), a new child of `parentId`, or an edit
    // of `cardId`; `onResult` is an optional function(saved).
    Q_INVOKABLE void toEditCardScreenFor(const QString& cardId, const QString& parentId = {},
                                         bool toEditedCardView = false,
                                         const QJSValue& onResult = {});
    // Leaves the current screen, handing `result` to whoever opened it.
    void closeWithResult(bool result);
    // Nothing opens when no card has the title; the lookup failure is logged.
    Q_INVOKABLE void toCardViewScreenByTitle(const QString& title, const QString& heroPrefix = {});

    // "/card_children" with the card of that id from the shared list.
    Q_INVOKABLE void toCardChildrenScreen(const QString& cardId);
    Q_INVOKABLE void toCardsOfTagScreen(const QString& tag);
    Q_INVOKABLE void toCardsOfProjectScreen(const QString& projectId);
    // "/search" with an initial query ("" shows the history).
    Q_INVOKABLE void toSearchScreen(const QString& query = {});
    Q_INVOKABLE void toTrashScreen();
    // Not pushed again when it is already the current screen.
    Q_INVOKABLE void toCloudSyncScreen();
    Q_INVOKABLE void toPrivacyScreen();
    Q_INVOKABLE void toUserAgreementScreen();
    Q_INVOKABLE void toPrivacyWithUserAgreementScreen();

    // A link of a card's rich text: a reference opens its card.
    Q_INVOKABLE void openLink(const QString& link);

    Q_INVOKABLE void back();
    // Pops until "/" is current.
    Q_INVOKABLE void backToHome();
    // Forgets every screen above "/" without animation (the root restarts).
    void reset();

signals:
    void stackChanged();
    void pushRequested(const QString& route, const QVariant& arguments, bool replace);
    // `depth` is the stack depth to go back to.
    void popRequested(int depth);
    void resetRequested();

private:
    bool push(const QString& route, const QVariant& arguments, bool replace,
              std::function<void(bool)> onResult = {});

    struct Entry {
        QString route;
        QVariant arguments;
        std::function<void(bool)> onResult;
    };
    MetaCardRepository& m_cards;
    QList<Entry> m_stack{{QStringLiteral("/"), {}, {}}};
};

}  // namespace lumidex
