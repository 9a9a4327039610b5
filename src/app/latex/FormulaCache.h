#pragma once

#include "FormulaImage.h"
#include "FormulaKey.h"

#include <QCache>
#include <QMutex>

#include <optional>

namespace lumidex {

// The outcome of typesetting and drawing one formula.
struct FormulaResult {
    std::optional<FormulaImage> image; // nullopt: the formula failed to typeset
    QString error;
};

// Finished formula images, shared by the typesetting worker (writer) and the UI thread and
// image provider (readers). Bounded by the images' memory; failures cost almost nothing.
class FormulaCache {
public:
    explicit FormulaCache(qsizetype maxKiB = 64 * 1024);

    void insert(const FormulaKey& key, FormulaResult result);
    std::optional<FormulaResult> find(const FormulaKey& key) const;
    bool contains(const FormulaKey& key) const;

private:
    mutable QMutex m_mutex;
    QCache<FormulaKey, FormulaResult> m_results;
};

} // namespace lumidex
