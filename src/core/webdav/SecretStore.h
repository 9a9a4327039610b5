#pragma once

#include <QFuture>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace lumidex {

// Where the WebDAV password lives. Operations fail (an exception in the
// future) when the store itself does not work; a missing entry is no failure.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
    virtual QFuture<void> write(const QString& key, const QString& secret) = 0;
    virtual QFuture<void> remove(const QString& key) = 0;
};

// The system keychain through QtKeychain, never its plain-text fallback.
// Each call gives up after `timeoutMs`, so a keychain daemon that does not
// answer cannot hold a backup or a test. LUMIDEX_KEYCHAIN=off makes every
// call fail at once, as on a desktop without a keychain (tests, CI).
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& secret) override;
    QFuture<void> remove(const QString& key) override;

    static bool disabledByEnvironment();

private:
    int m_timeoutMs;
};

// Secrets in memory only: for tests, or a store that always works or always
// fails (`working` false: every call fails like a missing keychain).
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(bool working = true) : m_working(working) {}
    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& secret) override;
    QFuture<void> remove(const QString& key) override;

    QHash<QString, QString> entries() const { return m_entries; }
    void setWorking(bool working) { m_working = working; }

private:
    bool m_working;
    QHash<QString, QString> m_entries;
};

} // namespace lumidex
