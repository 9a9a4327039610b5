/*
 * Keeps typeset results in a QCache behind one mutex, so the worker can insert while the UI thread
 * and the image provider look them up.
 */
#include "FormulaCache.h"

#include <QMutexLocker>

namespace lumidex {

FormulaCache::FormulaCache(qsizetype maxKiB) : m_results(maxKiB) {}

void FormulaCache::insert(const FormulaKey& key, FormulaResult result) {
    // The cost is in KiB, plus one: a 10,000-byte image costs 10000 / 1024 + 1 = 10, and a failure
    // costs 1, so a failure still counts against the limit.
    const qsizetype cost = result.image ? result.image->image.sizeInBytes() / 1024 + 1 : 1;
    QMutexLocker lock(&m_mutex);
    m_results.insert(key, new FormulaResult(std::move(result)), cost);
}

std::optional<FormulaResult> FormulaCache::find(const FormulaKey& key) const {
    QMutexLocker lock(&m_mutex);
    // A copy is returned because the QCache may delete the stored entry on a later insert, once
    // the lock is released.
    if (const FormulaResult* result = m_results.object(key))
        return *result;
    return std::nullopt;
}

bool FormulaCache::contains(const FormulaKey& key) const {
    QMutexLocker lock(&m_mutex);
    return m_results.contains(key);
}

} // namespace lumidex
