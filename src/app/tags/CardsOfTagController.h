#pragma once

#include "app/browse/CardListSorterController.h"

namespace lumidex {

// The cards of one tag ("/cards_of_tag"): the cards of the shared list that
// carry the tag, in the list's order until a sort mode is chosen. Follows the
// shared list, so a card tagged or untagged elsewhere comes and goes.
class CardsOfTagController : public CardListSorterController {
    Q_OBJECT
    QML_ELEMENT
    // The route's argument: the tag's name.
    Q_PROPERTY(QString tagName READ tagName WRITE setTagName NOTIFY tagNameChanged)
public:
    explicit CardsOfTagController(QObject* parent = nullptr);
    CardsOfTagController(KeyValueStore& store, const CardContentHtml& html,
                         QObject* parent = nullptr);
    ~CardsOfTagController() override;

    QString tagName() const { return m_tagName; }
    void setTagName(const QString& name);

    static QList<MetaCard> cardsWithTag(const MetaCardList& cards, const QString& tagName);

signals:
    void tagNameChanged();

protected:
    void resort() override;

private:
    QString m_tagName;
};

} // namespace lumidex
