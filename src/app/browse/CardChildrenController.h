#pragma once

#include "CardListSorterController.h"
#include "core/model/MetaCard.h"

#include <QVariant>

namespace lumidex {

// The children view ("/card_children"): the route's card and all its
// descendants, breadth first, optionally widened by the cards they reference
// or are referenced by. Follows the shared list of all cards; the "Include
// References" choice is stored and read again on the next opening.
class CardChildrenController : public CardListSorterController {
    Q_OBJECT
    QML_ELEMENT
    // The route's card (a MetaCard).
    Q_PROPERTY(QVariant arguments READ arguments WRITE setArguments NOTIFY cardChanged)
    Q_PROPERTY(QString cardId READ cardId NOTIFY cardChanged)
public:
    explicit CardChildrenController(QObject* parent = nullptr);
    CardChildrenController(KeyValueStore& store, const CardContentHtml& html,
                           QObject* parent = nullptr);
    ~CardChildrenController() override;

    QVariant arguments() const { return QVariant::fromValue(m_card); }
    void setArguments(const QVariant& arguments);
    void setCard(const MetaCard& card);
    QString cardId() const { return m_card.id(); }

signals:
    void cardChanged();

protected:
    void resort() override;

private:
    // The stored choice, and the reactions to its changes and to the shared list.
    void follow();
    QList<MetaCard> loadMetaCardsOfChildren() const;

    MetaCard m_card;
    bool m_hasCard = false;
};

} // namespace lumidex
