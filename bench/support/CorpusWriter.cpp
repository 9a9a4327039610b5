/*
 * Saves the cards one by one through the repository, and right after each save sets that row's
 * updated_at to the card's own update time.
 */
#include "CorpusWriter.h"

#include "core/repositories/MetaCardRepository.h"

namespace lumidex::bench {

void writeCorpus(DbSession& s, const QList<MetaCard>& cards) {
    for (const MetaCard& card : cards) {
        MetaCardRepository::createOrUpdateMetaCard(s, card);
        // Cards without an update time keep the time the save stamped.
        if (!card.updatedAt())
            continue;
        Statement restamp = s.connection().prepare(
            QStringLiteral("update meta_card_rows set updated_at = ?1 where id = ?2"));
        restamp.bind(1, *card.updatedAt());
        restamp.bind(2, card.id());
        restamp.execute();
    }
}

} // namespace lumidex::bench
