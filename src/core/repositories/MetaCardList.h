#pragma once

#include "core/model/MetaCard.h"

#include <QHash>
#include <QList>
#include <QMetaType>

#include <memory>

namespace lumidex {

// An immutable list of full cards with an index by id. Built once on the
// database thread; copies share it, so every screen can hold the same list
// for the price of a reference count.
class MetaCardList {
public:
    MetaCardList() = default;
    explicit MetaCardList(QList<MetaCard> cards);

    const QList<MetaCard>& cards() const;
    qsizetype size() const { return cards().size(); }
    bool isEmpty() const { return cards().isEmpty(); }
    const MetaCard& at(qsizetype i) const { return cards().at(i); }
    QList<MetaCard>::const_iterator begin() const { return cards().cbegin(); }
    QList<MetaCard>::const_iterator end() const { return cards().cend(); }

    // The card with this id, or null.
    const MetaCard* findById(const QString& id) const;
    // Its position in the list, or -1.
    qsizetype indexOf(const QString& id) const;

    // Whether both hold the very same list (not merely equal cards).
    bool isSameAs(const MetaCardList& other) const { return m_data == other.m_data; }

private:
    struct Data {
        QList<MetaCard> cards;
        QHash<QString, qsizetype> indexById;
    };
    std::shared_ptr<const Data> m_data;
};

}  // namespace lumidex

Q_DECLARE_METATYPE(lumidex::MetaCardList)
