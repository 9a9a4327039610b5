#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <stdexcept>
#include <type_traits>

namespace lumidex::test {

// Waits for a future while keeping the test thread's event loop running, so
// that results and watched lists queued to this thread are delivered meanwhile.
// Throws on timeout: a hung database thread must not hang the test binary.
template <class T> T await(QFuture<T> future, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        throw std::runtime_error("timed out waiting for a future");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

} // namespace lumidex::test
