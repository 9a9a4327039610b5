// Derived link lists, set operations by title, matching and the walk over children.
#include "MetaCard.h"

#include "MetaCardData.h"
#include "WordMatcher.h"

#include <QHash>
#include <QQueue>
#include <QSet>

namespace lumidex {

namespace {

// Adds the cards' titles to `titles`, which is taken by value so differenceOf can move its set in
// and out without copying.
QSet<QString> titlesOf(const QList<MetaCard>& cards, QSet<QString> titles = {}) {
    titles.reserve(titles.size() + cards.size());
    for (const MetaCard& card : cards)
        titles.insert(MetaCard::titleSelector(card));
    return titles;
}

} // namespace

const QString& MetaCard::titleSelector(const MetaCard& card) {
    return card.title();
}

// Example: [A, B] and [B, C] give A, B, C; with two or more lists the first card of each title
// wins.
QList<MetaCard> MetaCard::unionOf(const QList<QList<MetaCard>>& lists) {
    if (lists.isEmpty())
        return {};
    // A fold of one list is that list as given; every step after it keeps
    // each title once, which a single pass over all lists reproduces.
    if (lists.size() == 1)
        return lists.front();
    QList<MetaCard> result;
    QSet<QString> kept;
    for (const QList<MetaCard>& list : lists) {
        for (const MetaCard& card : list) {
            if (!kept.contains(titleSelector(card))) {
                kept.insert(titleSelector(card));
                result.append(card);
            }
        }
    }
    return result;
}

// Starts from the first list and filters it by each later list's titles, stopping once nothing is
// left; e.g. [A, B, A] and [A] give [A, A].
QList<MetaCard> MetaCard::intersectOf(const QList<QList<MetaCard>>& lists) {
    if (lists.isEmpty())
        return {};
    QList<MetaCard> result = lists.front();
    for (qsizetype i = 1; i < lists.size() && !result.isEmpty(); ++i) {
        const QSet<QString> titles = titlesOf(lists[i]);
        result.removeIf(
            [&](const MetaCard& card) { return !titles.contains(titleSelector(card)); });
    }
    return result;
}

// Collects the titles of all `others` into one set, then keeps `list`'s cards in their order; with
// no `others`, `list` comes back unchanged.
QList<MetaCard> MetaCard::differenceOf(const QList<MetaCard>& list,
                                       const QList<QList<MetaCard>>& others) {
    QSet<QString> excluded;
    for (const QList<MetaCard>& other : others)
        excluded = titlesOf(other, std::move(excluded));
    QList<MetaCard> result;
    for (const MetaCard& card : list) {
        if (!excluded.contains(titleSelector(card)))
            result.append(card);
    }
    return result;
}

QList<MetaCard> MetaCard::toDeduped() const {
    return differenceOf(d->to, {d->from, d->references});
}

QList<MetaCard> MetaCard::toDuped() const {
    // Children whose title is among the parents or references, in the children's order.
    return intersectOf({d->to, unionOf({d->from, d->references})});
}

QList<MetaCard> MetaCard::referencedDeduped() const {
    return differenceOf(d->referenced, {d->from, d->references, d->to});
}

QList<MetaCard> MetaCard::referencedDuped() const {
    return intersectOf({d->referenced, unionOf({d->from, d->references, d->to})});
}

QList<MetaCard> MetaCard::toWithoutFrom() const {
    return differenceOf(d->to, {d->from});
}

// Builds a WordMatcher on each call, the cost the other overload avoids.
MatchType MetaCard::match(const QStringList& words) const {
    return match(WordMatcher(words));
}

MatchType MetaCard::match(const WordMatcher& matcher) const {
    return matcher.match(d->title, d->content);
}

// allCards is indexed by id, and for a repeated id QHash::insert keeps the last card. This card's
// own id must be in allCards too, or the result is empty.
QList<MetaCard> MetaCard::descendantsWithSelf(const QList<MetaCard>& allCards,
                                              bool withReferences) const {
    QHash<QString, MetaCard> byId;
    byId.reserve(allCards.size());
    for (const MetaCard& card : allCards)
        byId.insert(card.id(), card);

    QList<MetaCard> result;
    QSet<QString> visited;
    QQueue<QString> queue;
    queue.enqueue(d->id);
    while (!queue.isEmpty()) {
        const QString id = queue.dequeue();
        // An id can be queued twice before it is visited, so the check is repeated here; it also
        // stops cycles in `to`.
        if (visited.contains(id))
            continue;
        const auto found = byId.constFind(id);
        if (found == byId.cend())
            continue;
        visited.insert(id);
        result.append(*found);
        // Follows the children of the allCards version, not of the link card held in this card's
        // list.
        for (const MetaCard& child : found->to()) {
            if (!visited.contains(child.id()))
                queue.enqueue(child.id());
        }
    }
    if (!withReferences)
        return result;

    // Only cards from the walk contribute links, so references of the added cards are not
    // followed; `visited` keeps these extras apart from the walk and from each other.
    QList<MetaCard> extra;
    for (const MetaCard& card : std::as_const(result)) {
        for (const QList<MetaCard>* links : {&card.references(), &card.referenced()}) {
            for (const MetaCard& link : *links) {
                if (visited.contains(link.id()))
                    continue;
                const auto found = byId.constFind(link.id());
                if (found == byId.cend())
                    continue;
                visited.insert(link.id());
                extra.append(*found);
            }
        }
    }
    return result + extra;
}

} // namespace lumidex
