#pragma once

#include "CardSearchIndex.h"
#include "core/repositories/MetaCardList.h"

#include <QMutex>

#include <memory>

namespace lumidex {

// The search index of one database with the card list of the same
// generation: the watched list's refresh keeps both on the database thread,
// and searches there read them. Without an index (not built yet, or dropped
// after a restore) searches ask the database instead.
class SearchIndexSlot {
public:
    struct Generation {
        std::shared_ptr<const CardSearchIndex> index;
        MetaCardList list;
    };

    Generation current() const {
        QMutexLocker lock(&m_mutex);
        return m_generation;
    }
    void set(Generation generation) {
        QMutexLocker lock(&m_mutex);
        m_generation = std::move(generation);
    }
    void setIndex(std::shared_ptr<const CardSearchIndex> index) {
        QMutexLocker lock(&m_mutex);
        m_generation.index = std::move(index);
    }
    // True once per wanted build, so that a build is queued only once.
    bool claimBuild() {
        QMutexLocker lock(&m_mutex);
        return !std::exchange(m_buildQueued, true);
    }
    void buildStarted() {
        QMutexLocker lock(&m_mutex);
        m_buildQueued = false;
    }

private:
    mutable QMutex m_mutex;
    Generation m_generation;
    bool m_buildQueued = false;
};

} // namespace lumidex
