#pragma once

#include "core/model/MetaCard.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

// The argument of "/card_view".
struct CardViewScreenArguments {
    MetaCard metaCard;
    // Prefixed to the card's id for the shared-element tag, so a card shown in
    // two lists grows out of the right tile.
    QString heroPrefix;

    QString toString() const {
        return QStringLiteral("CardViewScreenArguments{metaCard: ") + metaCard.toString() +
               QStringLiteral(", heroPrefix: ") + heroPrefix + QLatin1Char('}');
    }
};

// The argument of "/edit_card".
struct EditScreenArguments {
    std::optional<MetaCard> metaCard; // none: a new card
    QList<MetaCard> from;             // parents of a new card
    bool toEditedCardView = false;    // show the saved card afterwards

    QString toString() const {
        QStringList parents;
        for (const MetaCard& card : from)
            parents.append(card.toString());
        return QStringLiteral("EditScreenArguments{metaCard: ") +
               (metaCard ? metaCard->toString() : QStringLiteral("null")) +
               QStringLiteral(", from: [") + parents.join(QStringLiteral(", ")) +
               QStringLiteral("], toEditedCardView: ") +
               (toEditedCardView ? QStringLiteral("true") : QStringLiteral("false")) +
               QLatin1Char('}');
    }
};

}  // namespace lumidex

Q_DECLARE_METATYPE(lumidex::CardViewScreenArguments)
Q_DECLARE_METATYPE(lumidex::EditScreenArguments)
