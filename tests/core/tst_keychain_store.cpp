// The keychain store against a real Secret Service (gnome-keyring-daemon on
// a private D-Bus session bus): what it writes is in the keyring, read back,
// replaced and deleted there; a keyring that goes away is a failure, not a
// wait.
#include "core/webdav/SecretStore.h"
#include "support/Await.h"
#include "support/PrivateSecretService.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Waits up to 20 seconds and turns any std::exception the future throws into its message. An empty
// string means success, so comparing against QString() shows the error text whenever a call fails.
template <class T> QString failureOf(QFuture<T> future) {
    try {
        await(future, 20000);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestKeychainStore : public QObject {
    Q_OBJECT

    PrivateSecretService m_service;

    // What the keyring itself holds for `key`, asked by another program.
    std::optional<QString> inKeyring(const QString& key) {
        // Asks for the entry with attributes server=lumidex and user=key, using the private
        // service's environment. This reads the same keyring from outside the store; a timeout or
        // a non-zero exit counts as no entry.
        QProcess lookup;
        lookup.setProcessEnvironment(m_service.environment());
        lookup.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("lumidex"),
                      QStringLiteral("user"), key});
        if (!lookup.waitForFinished(10000) || lookup.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(lookup.readAllStandardOutput());
    }

private slots:
    void initTestCase() {
        // Skips rather than fails when a required program is not installed.
        if (const QString absent = PrivateSecretService::missing(); !absent.isEmpty())
            QSKIP(qPrintable(absent + " not installed (scripts/install-deps.sh installs it)"));
        if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            QSKIP("secret-tool not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
        // Before anything in this process opens the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_service.address().toUtf8());
        // Clears any switch left in the environment, so the store is on unless a slot sets the
        // variable itself.
        qunsetenv("LUMIDEX_KEYCHAIN");
    }

    // One ordinary row, and one row whose key contains a space and whose secrets have blanks at
    // both ends and non-ASCII text; every value must come back unchanged.
    void storesReadsReplacesAndDeletes_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("plain") << "webdav_password"
                               << "Pa55-word"
                               << "other";
        QTest::newRow("blanks and non-ASCII")
            << "second key" << QString::fromUtf8(" pass wörd 密码 ") << QString::fromUtf8("ü");
    }
    void storesReadsReplacesAndDeletes() {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, replacement);
        KeychainSecretStore store(10000);
        // Each row starts with no entry, and reading an absent key gives an empty optional, not an
        // error.
        QCOMPARE(await(store.read(key), 20000), std::optional<QString>());

        QCOMPARE(failureOf(store.write(key, secret)), QString());
        QCOMPARE(await(store.read(key), 20000), std::optional<QString>(secret));
        // The keyring holds the same value when asked by another program.
        QCOMPARE(inKeyring(key), std::optional<QString>(secret));

        QCOMPARE(failureOf(store.write(key, replacement)), QString());
        QCOMPARE(await(store.read(key), 20000), std::optional<QString>(replacement));
        QCOMPARE(inKeyring(key), std::optional<QString>(replacement));

        QCOMPARE(failureOf(store.remove(key)), QString());
        QCOMPARE(await(store.read(key), 20000), std::optional<QString>());
        QCOMPARE(inKeyring(key), std::optional<QString>());
        // Deleting what is gone is no failure.
        QCOMPARE(failureOf(store.remove(key)), QString());
    }

    // With LUMIDEX_KEYCHAIN set to off, a write reports a failure instead of succeeding silently,
    // and nothing reaches the keyring. The variable is cleared straight after so later slots are
    // not affected.
    void switchedOffTouchesNothing() {
        KeychainSecretStore store(10000);
        qputenv("LUMIDEX_KEYCHAIN", "off");
        const QString failed = failureOf(store.write(QStringLiteral("off"), QStringLiteral("x")));
        qunsetenv("LUMIDEX_KEYCHAIN");
        QVERIFY(!failed.isEmpty());
        QCOMPARE(inKeyring(QStringLiteral("off")), std::optional<QString>());
    }

    // Last: the keyring daemon is gone for good afterwards.
    void aKeyringThatWentAwayFails() {
        // Stores an entry while the keyring is up, then stops the keyring. QTRY_VERIFY retries
        // until the secrets bus name has no owner, so the read and the write after it really run
        // against a missing keyring.
        KeychainSecretStore store(3000);
        QCOMPARE(failureOf(store.write(QStringLiteral("kept"), QStringLiteral("x"))), QString());
        m_service.stopKeyring();
        QTRY_VERIFY(!m_service.nameHasOwner(QStringLiteral("org.freedesktop.secrets")));
        // Both calls must report an error; a read that returned an empty value would hide that the
        // keyring is gone.
        QVERIFY(!failureOf(store.read(QStringLiteral("kept"))).isEmpty());
        QVERIFY(!failureOf(store.write(QStringLiteral("kept"), QStringLiteral("y"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
