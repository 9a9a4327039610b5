#pragma once

#include <QPointer>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

namespace lumidex {

// Keeps a watched read alive; destroying (or resetting) it stops the
// deliveries at once and removes the read from the database thread.
class WatchSubscription {
public:
    WatchSubscription() = default;
    WatchSubscription(std::shared_ptr<std::atomic_bool> alive, std::function<void()> remove)
        : m_alive(std::move(alive)), m_remove(std::move(remove)) {}
    ~WatchSubscription() { reset(); }
    WatchSubscription(WatchSubscription&& other) noexcept { *this = std::move(other); }
    WatchSubscription& operator=(WatchSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_alive = std::move(other.m_alive);
            m_remove = std::move(other.m_remove);
        }
        return *this;
    }
    WatchSubscription(const WatchSubscription&) = delete;
    WatchSubscription& operator=(const WatchSubscription&) = delete;

    bool isActive() const { return m_alive && m_alive->load(); }
    void reset() {
        if (!m_alive)
            return;
        m_alive->store(false);
        if (m_remove)
            m_remove();
        m_alive.reset();
        m_remove = nullptr;
    }

private:
    std::shared_ptr<std::atomic_bool> m_alive;
    std::function<void()> m_remove;
};

}  // namespace lumidex
