/*
 * Saves an edited card in one database transaction. A blank pending tag is dropped, and any other
 * pending tag is added first. An edit whose base version is outdated is split off through
 * asSeparateCard. The title is then made unique, trailing white space is cut from the content, and
 * the references are resolved, with missing target cards created. Finally the card row is written.
 * The QFuture overload runs the same steps through db.run, with the time read when the job runs.
 */
#include "SaveCard.h"

#include "core/model/TextUtil.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"

#include <QHash>
#include <QSet>

namespace lumidex {

namespace {

// The cards named by the content's references, creating the missing ones as
// children of `card`; never the card itself.
QList<MetaCard> resolveReferences(DbSession& s, const MetaCard& card, const QDateTime& now) {
    // Nothing to look up or create when the content names no card.
    const QStringList titles = card.referenceTitles();
    if (titles.isEmpty())
        return {};

    // Existing cards by title; created cards are added too, so a title listed twice creates only
    // one card.
    QHash<QString, MetaCard> byTitle;
    for (const MetaCard& existing : MetaCardRepository::listMetaCardsByTitles(s, titles))
        byTitle.insert(existing.title(), existing);

    // The card's own title is skipped so that a card never creates a copy of itself as a child.
    for (const QString& title : titles) {
        if (byTitle.contains(title) || title == card.title())
            continue;
        // Stamped two seconds before the save, e.g. a save at 10:00:05 gives 10:00:03; its `from`
        // carries only this card's id and title.
        MetaCard created(MetaCard::Init{
            .title = title,
            .createdAt = now.addSecs(-2),
            .from = {MetaCard(MetaCard::Init{.id = card.id(), .title = card.title()})}});
        MetaCardRepository::createOrUpdateMetaCard(s, created);
        byTitle.insert(title, created);
    }

    QList<MetaCard> references;
    for (const QString& title : titles) {
        const auto it = byTitle.constFind(title);
        // A title missing from the map can only be the card's own; an existing row with this
        // card's id is skipped as well.
        if (it == byTitle.cend() || it->id() == card.id())
            continue;
        references.append(MetaCard(MetaCard::Init{.id = it->id(), .title = it->title()}));
    }
    return references;
}

} // namespace

// Trace: "Plan" is taken, so "Plan_" plus the time is tried, then that with ":" and the seconds,
// then " (2)", " (3)"; an empty title starts from the bare time.
QString settledTitle(DbSession& s, const MetaCard& card, const QDateTime& now) {
    const auto taken = [&](const QString& title) {
        return MetaCardRepository::hasDuplicatedTitle(s, title, card.id());
    };
    QString prefix;
    if (!card.title().isEmpty()) {
        if (!taken(card.title()))
            return card.title();
        prefix = card.title() + QStringLiteral("_");
    }
    const QString minute = prefix + humanizedTime(now);
    if (!taken(minute))
        return minute;
    // Two saves within one minute, or a title that already ends in the time.
    const QString second = minute + QLatin1Char(':') + now.toString(QStringLiteral("ss"));
    if (!taken(second))
        return second;
    // Ends only when a free title is found; the counter starts at 2.
    for (int n = 2;; ++n) {
        const QString counted = second + QStringLiteral(" (%1)").arg(n);
        if (!taken(counted))
            return counted;
    }
}

// "a b \n\t" gives "a b"; an all-blank or empty text gives an empty string.
QString withoutTrailingWhiteSpace(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

MetaCard saveCard(DbSession& s, SaveCardRequest request, const QDateTime& now) {
    MetaCard card = request.card;
    logger().info(QStringLiteral("save to database"), {{"id", card.id()}});
    // The tag is added before the transaction, so a card split off below keeps it.
    if (!request.pendingTag.trimmed().isEmpty()) {
        card.addTag(request.pendingTag);
        logger().info(QStringLiteral("add editing tag"), {{"tag", request.pendingTag}});
    }
    return s.transaction([&] {
        if (request.basedOn && request.basedOn->isOutdated(s, card.id())) {
            logger().info(
                QStringLiteral("card changed elsewhere; the edit becomes a card of its own"),
                {{"id", card.id()}});
            card = asSeparateCard(card);
        }
        // Settled after a possible split, because the separate card has a new id and the
        // uniqueness check runs against it.
        card.setTitle(settledTitle(s, card, now));
        card.setContent(withoutTrailingWhiteSpace(card.content()));
        // Runs after the title is settled and the content trimmed, since it skips titles equal to
        // the card's final title.
        card.setReferences(resolveReferences(s, card, now));
        if (!request.parentToTouch.isEmpty())
            MetaCardRepository::touchMetaCardRow(s, request.parentToTouch, now);
        MetaCardRepository::createOrUpdateMetaCard(s, card);
        // The time the row got, so that a later save can tell it from a change elsewhere.
        if (const std::optional<MetaCardRow> row = s.retrieveMetaCardRowById(card.id()))
            card.setUpdatedAt(row->updatedAt);
        return card;
    });
}

QFuture<MetaCard> saveCard(MyDatabase& db, SaveCardRequest request) {
    return db.run([request = std::move(request)](DbSession& s) {
        // The time is read inside the job, so `now` is the moment the database thread runs it.
        return saveCard(s, request, QDateTime::currentDateTime());
    });
}

} // namespace lumidex
