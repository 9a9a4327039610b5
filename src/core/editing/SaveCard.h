#pragma once

#include "CardVersion.h"
#include "core/db/MyDatabase.h"
#include "core/model/MetaCard.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

namespace lumidex {

// What the editor (or the command line) hands over when a card is done.
struct SaveCardRequest {
    MetaCard card;
    // Text left in the tag input; becomes a tag when not blank.
    QString pendingTag;
    // A new card added under a parent: that parent is touched so that it lies
    // 5 seconds behind the new card. Empty for none.
    QString parentToTouch;
    // The stored version the edit started from, for an existing card. When
    // the stored card is no longer that version the edit is saved as a card
    // of its own (a new id) beside it, never over it.
    std::optional<CardVersion> basedOn = std::nullopt;
};

// Settles the title, trims the content's end, creates the referenced cards
// that do not exist yet (as children of this card), resolves the references
// and stores the card: all in one transaction on the database thread. `now`
// is the moment of saving. Returns the card as stored (final id, title,
// content, tags, references); its id differs from the request's when the
// edit was saved as a card of its own.
MetaCard saveCard(DbSession& s, SaveCardRequest request, const QDateTime& now);

// The title a card is stored under, so that no two cards share one: an empty
// title becomes the time of saving ("MM-dd HH:mm"), a title held by another
// card gets "_" and that time appended. When that result is taken too, the
// seconds are added ("MM-dd HH:mm:ss"), then a counter (" (2)", " (3)", ...)
// until no other card has it. Run it in the transaction that stores the card.
QString settledTitle(DbSession& s, const MetaCard& card, const QDateTime& now);
QFuture<MetaCard> saveCard(MyDatabase& db, SaveCardRequest request);

// The content without trailing white space; leading white space stays.
QString withoutTrailingWhiteSpace(const QString& text);

} // namespace lumidex
