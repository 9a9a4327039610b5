/*
 * Builds a small set of linked cards in a DbSession and a list of named write steps, each making
 * one kind of change through the repository, the editing functions, session row updates or raw
 * SQL. A Step pairs its name with a flag that says whether the change can be followed to cards,
 * and a write function that gets the session, the ids from createCards and a backup path. Some
 * steps assume earlier ones ran: the restore takes the first entry of the trash, which the delete
 * step before it fills, and "tag touched" names t3, which the first step and "tags replaced" give
 * out.
 */
#pragma once

#include "CardFixture.h"

#include "core/editing/DeleteCard.h"
#include "core/editing/SaveCard.h"
#include "core/repositories/TrashRepository.h"

#include <functional>

// Every kind of change a watched card list must follow, over a small fixture
// of linked cards: shared by the tests of the list and of the search index.
namespace lumidex::test {

// Throws when the id has no card, so a step that runs against a card it does not expect fails
// loudly instead of writing nothing.
inline MetaCard stored(DbSession& s, const QString& id) {
    std::optional<MetaCard> card = MetaCardRepository::retrieveMetaCardById(s, id);
    if (!card)
        throw std::runtime_error("missing card " + id.toStdString());
    return *card;
}

// Writes inside a transaction, then returns the card as read back, not the card passed in.
inline MetaCard save(DbSession& s, const MetaCard& card) {
    s.transaction([&] { MetaCardRepository::createOrUpdateMetaCard(s, card); });
    return stored(s, card.id());
}

// Two parents, a child with a grandchild, a card referring to a parent and
// one without links; all saved within the same second or two, so that equal
// update times are common and the rowid decides.
struct Cards {
    // Card ids, not cards: each step reads the current card again through stored, since earlier
    // steps may have changed it.
    QString p1, p2, child, grandchild, holder, lone;
};

// Parents are saved before the cards that link to them, so each link() points at a stored id; the
// holder's content "[[P1]]" matches its reference to p1.
inline Cards createCards(DbSession& s) {
    Cards c;
    const MetaCard p1 = save(
        s, MetaCard(MetaCard::Init{.title = QStringLiteral("P1"), .tags = {QStringLiteral("t1")}}));
    const MetaCard p2 = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("P2")}));
    const MetaCard child =
        save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("child"),
                                        .tags = {QStringLiteral("t1"), QStringLiteral("t2")},
                                        .from = {link(p1)}}));
    const MetaCard grandchild = save(
        s, MetaCard(MetaCard::Init{.title = QStringLiteral("grandchild"), .from = {link(child)}}));
    const MetaCard holder = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("holder"),
                                                            .content = QStringLiteral("[[P1]]"),
                                                            .references = {link(p1)}}));
    const MetaCard lone = save(s, MetaCard(MetaCard::Init{.title = QStringLiteral("lone")}));
    // Only the ids leave; the cards built here are not kept.
    return {p1.id(), p2.id(), child.id(), grandchild.id(), holder.id(), lone.id()};
}

struct Step {
    const char* name;
    bool patched; // whether the change can be followed to cards
    // The backup path is used only by the last step, "whole database restored".
    std::function<void(DbSession&, const Cards&, const QString& backup)> write;
};

inline QList<Step> steps() {
    // Read once, so every step shares one base time; the touches add 30 and 60 seconds to it, so
    // the rows they stamp are later than rows saved in the same second.
    const QDateTime now = QDateTime::currentDateTime();
    return {
        {"new card with tags, a parent and references", true,
         [now](DbSession& s, const Cards& c, const QString&) {
             saveCard(s,
                      {MetaCard(MetaCard::Init{.title = QStringLiteral("new"),
                                               .content = QStringLiteral("[[P2]] [[fresh]]"),
                                               .tags = {QStringLiteral("t1"), QStringLiteral("t3")},
                                               .from = {link(stored(s, c.p1))}}),
                       {},
                       c.p1},
                      now);
         }},
        {"content edit", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.lone);
             card.setContent(QStringLiteral("edited"));
             save(s, card);
         }},
        {"parent renamed", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.p1);
             card.setTitle(QStringLiteral("P1 renamed"));
             save(s, card);
         }},
        {"child moved to another parent", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.child);
             card.setFrom({link(stored(s, c.p2))});
             save(s, card);
         }},
        {"tags replaced", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.child);
             card.setTags({QStringLiteral("t3"), QStringLiteral("t4")});
             save(s, card);
         }},
        {"tag renamed", true,
         [now](DbSession& s, const Cards&, const QString&) {
             // Renames the tag row itself through the session, not by saving a card, so no card
             // row is written.
             s.updateTagRowName(QStringLiteral("t1"), QStringLiteral("t1 renamed"), now);
         }},
        {"tag touched", true,
         [now](DbSession& s, const Cards&, const QString&) {
             // Only the tag's update time changes; its name and links stay as they were.
             s.updateTagRowUpdatedAt(QStringLiteral("t3"), now.addSecs(60));
         }},
        {"parent touched", true,
         [now](DbSession& s, const Cards& c, const QString&) {
             // Changes p2's update time without saving the card's content or links.
             MetaCardRepository::touchMetaCardRow(s, c.p2, now.addSecs(30));
         }},
        {"card with parent and child deleted to trash", true,
         [](DbSession& s, const Cards& c, const QString&) { deleteCardToTrash(s, c.child); }},
        {"card restored from trash", true,
         [](DbSession& s, const Cards&, const QString&) {
             // Restores the first entry listed in the trash; after the step before, that is the
             // deleted child.
             TrashRepository::restoreDeletedMetaCard(s,
                                                     TrashRepository::listDeletedMetaCards(s)[0]);
         }},
        {"link row replaced through its id by another card's", true,
         [](DbSession& s, const Cards& c, const QString&) {
             // Keeps the grandchild's edge row id but rewrites the row to put lone under holder,
             // so a single link row changes both its card and its parent.
             Statement edge = s.connection().prepare(
                 QStringLiteral("SELECT id FROM edge_rows WHERE meta_card_id = ?1"));
             edge.bind(1, c.grandchild);
             if (!edge.step())
                 throw std::runtime_error("no edge row of the grandchild");
             EdgeRowsCompanion row;
             row.id = edge.text(0);
             row.metaCardId = c.lone;
             row.parentMetaCardId = c.holder;
             s.batchCreateOrUpdateEdgeRow({row});
         }},
        {"reference removed", true,
         [](DbSession& s, const Cards& c, const QString&) {
             MetaCard card = stored(s, c.holder);
             card.setContent({});
             card.setReferences({});
             save(s, card);
         }},
        {"vacuum, then an edit", false,
         [](DbSession& s, const Cards& c, const QString&) {
             // SQLite's VACUUM may change the rowids of tables without an INTEGER PRIMARY KEY; the
             // edit after it is made on the vacuumed file.
             s.vacuum();
             MetaCard card = stored(s, c.grandchild);
             card.setContent(QStringLiteral("after vacuum"));
             save(s, card);
         }},
        {"whole database restored", false,
         [](DbSession& s, const Cards&, const QString& backup) { s.restoreFrom(backup); }},
    };
}

} // namespace lumidex::test
