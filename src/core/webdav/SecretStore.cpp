#include "SecretStore.h"

#include "core/util/Futures.h"

#include <qt6keychain/keychain.h>

#include <QPromise>
#include <QTimer>

#include <stdexcept>

namespace lumidex {

namespace {

const QString kService = QStringLiteral("lumidex");

// Runs one keychain job; `onSuccess` fills the promise from the finished job.
template <class T, class Job, class OnSuccess>
QFuture<T> runJob(Job* job, int timeoutMs, OnSuccess onSuccess) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto done = std::make_shared<bool>(false);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, [promise, done, onSuccess](QKeychain::Job* j) {
        if (std::exchange(*done, true))
            return;
        try {
            onSuccess(*promise, static_cast<Job*>(j));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    QTimer::singleShot(timeoutMs, job, [promise, done] {
        if (std::exchange(*done, true))
            return;
        promise->setException(
            std::make_exception_ptr(std::runtime_error("the keychain did not answer in time")));
        promise->finish();
    });
    job->start();
    return promise->future();
}

std::runtime_error keychainError(const QKeychain::Job* job) {
    return std::runtime_error(("keychain: " + job->errorString()).toStdString());
}

} // namespace

bool KeychainSecretStore::disabledByEnvironment() {
    return qEnvironmentVariable("LUMIDEX_KEYCHAIN") == QLatin1String("off");
}

QFuture<std::optional<QString>> KeychainSecretStore::read(const QString& key) {
    if (disabledByEnvironment())
        return failedFuture<std::optional<QString>>(QStringLiteral("keychain switched off"));
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    return runJob<std::optional<QString>>(
        job, m_timeoutMs,
        [](QPromise<std::optional<QString>>& promise, QKeychain::ReadPasswordJob* j) {
            if (j->error() == QKeychain::EntryNotFound) {
                promise.addResult(std::optional<QString>());
                return;
            }
            if (j->error() != QKeychain::NoError)
                throw keychainError(j);
            promise.addResult(std::optional<QString>(j->textData()));
        });
}

QFuture<void> KeychainSecretStore::write(const QString& key, const QString& secret) {
    if (disabledByEnvironment())
        return failedFuture<void>(QStringLiteral("keychain switched off"));
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(secret);
    return runJob<void>(job, m_timeoutMs, [](QPromise<void>&, QKeychain::WritePasswordJob* j) {
        if (j->error() != QKeychain::NoError)
            throw keychainError(j);
    });
}

QFuture<void> KeychainSecretStore::remove(const QString& key) {
    if (disabledByEnvironment())
        return failedFuture<void>(QStringLiteral("keychain switched off"));
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(key);
    return runJob<void>(job, m_timeoutMs, [](QPromise<void>&, QKeychain::DeletePasswordJob* j) {
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            throw keychainError(j);
    });
}

QFuture<std::optional<QString>> MemorySecretStore::read(const QString& key) {
    if (!m_working)
        return failedFuture<std::optional<QString>>(QStringLiteral("no keychain"));
    const auto it = m_entries.constFind(key);
    return QtFuture::makeReadyFuture(it == m_entries.cend() ? std::optional<QString>()
                                                            : std::optional<QString>(*it));
}

QFuture<void> MemorySecretStore::write(const QString& key, const QString& secret) {
    if (!m_working)
        return failedFuture<void>(QStringLiteral("no keychain"));
    m_entries.insert(key, secret);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::remove(const QString& key) {
    if (!m_working)
        return failedFuture<void>(QStringLiteral("no keychain"));
    m_entries.remove(key);
    return QtFuture::makeReadyFuture();
}

} // namespace lumidex
