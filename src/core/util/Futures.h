#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>

#include <exception>
#include <stdexcept>

namespace lumidex {

inline QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

inline QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The exception a finished future carries, as text; empty when it has none.
template <class T> QString failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
    } catch (...) {
        return errorText(std::current_exception());
    }
    return {};
}

// A finished future failed with `message` (Qt 6.4 has no
// QtFuture::makeExceptionalFuture).
template <class T> QFuture<T> failedFuture(const QString& message) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return promise.future();
}

} // namespace lumidex
