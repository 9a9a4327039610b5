#pragma once

#include <QObject>

#include <atomic>

namespace lumidex {

// An observable counter that screens watch to reload. It may be raised from
// the database thread right after a committed write, so that the write's
// future completes with the counter already up to date; observers on other
// threads get `changed` queued.
class ChangeCounter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int value() const { return m_value.load(); }
    void raise() { emit changed(++m_value); }

signals:
    void changed(int value);

private:
    std::atomic<int> m_value{0};
};

}  // namespace lumidex
