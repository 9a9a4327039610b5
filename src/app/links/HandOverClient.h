#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace lumidex {

enum class HandOverAttempt {
    Taken,    // the window answered "ok"
    NoAnswer, // connected, but no "ok" before the deadline, or not our user's window
    NoWindow, // nothing listens at the path (yet, or any more)
};

// One attempt to pass `line` (no newline) to the window listening at `path`.
// Plain sockets, so that it runs before any Qt application object exists: a
// start that finds the window gone may still become the window itself.
HandOverAttempt handOverOnce(const QString& path, const QByteArray& line,
                             const QDeadlineTimer& deadline);

} // namespace lumidex
