#pragma once

#include "core/model/MetaCard.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumidex::bench {

// The share of `cards` whose title or content holds `word`, case ignored.
double hitShare(const QList<MetaCard>& cards, const QString& word);

// A word of `vocabulary` (most frequent first) that hits about `share` of the
// cards, and at least one: search timings then hold for the hit rates of the
// real queries they stand for.
QString wordHittingShare(const QList<MetaCard>& cards, const QStringList& vocabulary, double share);

} // namespace lumidex::bench
