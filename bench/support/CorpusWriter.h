#pragma once

#include "core/db/DbSession.h"
#include "core/model/MetaCard.h"

#include <QList>

namespace lumidex::bench {

// Writes `cards` as the application saves cards, then gives each the update
// time it was generated with: saving stamps "now", which would leave a
// collection grown over years with every card updated within one minute.
void writeCorpus(DbSession& s, const QList<MetaCard>& cards);

} // namespace lumidex::bench
