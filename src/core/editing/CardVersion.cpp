#include "CardVersion.h"

#include "core/util/TimeUtil.h"

namespace lumidex {

CardVersion CardVersion::of(const MetaCard& card) {
    return {card.title(), card.content(), card.updatedAt()};
}

bool CardVersion::isOutdated(DbSession& s, const QString& cardId) const {
    const std::optional<MetaCardRow> row = s.retrieveMetaCardRowById(cardId);
    if (!row)
        return true;
    if (row->title != title || row->content != content)
        return true;
    // Compared in the stored unit: seconds.
    return updatedAt && toDbSeconds(row->updatedAt) != toDbSeconds(*updatedAt);
}

MetaCard asSeparateCard(const MetaCard& edit) {
    return MetaCard(MetaCard::Init{.title = edit.title(),
                                   .content = edit.content(),
                                   .tags = edit.tags(),
                                   .from = edit.from()});
}

} // namespace lumidex
