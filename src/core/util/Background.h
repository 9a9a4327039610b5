#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

namespace lumidex {

// Runs `body` on a pool thread; the future carries its result or whatever it
// threw, as it was thrown (QtConcurrent would wrap foreign exceptions).
template <class F> auto runInBackground(F body) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                body();
            else
                promise->addResult(body());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace lumidex
