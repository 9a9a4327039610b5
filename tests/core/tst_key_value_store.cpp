/*
 * Checks several small storage and utility parts: the typed key-value file store and the local
 * config service built on it, identifier generation, log-line formatting, and the process-wide
 * service registry. Each slot uses its own temporary directory, so stores never share a file.
 */
#include "core/storage/KeyValueStore.h"
#include "core/storage/LocalConfigService.h"
#include "core/util/Id.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumidex;

class TestKeyValueStore : public QObject {
    Q_OBJECT
private slots:
    // Five typed values are written and synced, then the store object is destroyed. A new store on
    // the same file must read each value back with its type, including text with non-ASCII
    // characters, '=' and ','.
    void typedValuesSurviveReopening() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("store.conf"));
        {
            KeyValueStore store(file);
            store.write(QStringLiteral("text"), QStringLiteral("héllo, 世界 = ok"));
            store.write(QStringLiteral("flag"), true);
            // 1 << 40 is 1099511627776, which does not fit in 32 bits, so the store must keep
            // 64-bit integers.
            store.write(QStringLiteral("count"), qint64(1) << 40);
            store.write(QStringLiteral("ratio"), 0.1);
            store.write(QStringLiteral("map"), QJsonObject{{"url", "https://x"}, {"n", 3}});
            store.sync();
        }
        KeyValueStore store(file);
        QCOMPARE(store.readString(QStringLiteral("text")), QStringLiteral("héllo, 世界 = ok"));
        QCOMPARE(store.readBool(QStringLiteral("flag")), true);
        QCOMPARE(store.readInt(QStringLiteral("count")), qint64(1) << 40);
        QCOMPARE(store.readDouble(QStringLiteral("ratio")), 0.1);
        QCOMPARE(store.readJson(QStringLiteral("map"))->value(QStringLiteral("n")).toInt(), 3);
        // An absent key reads as an empty optional, not as a default value.
        QVERIFY(!store.readString(QStringLiteral("absent")).has_value());
        QVERIFY(!store.readBool(QStringLiteral("text")).has_value());  // wrong type reads as absent
        store.remove(QStringLiteral("flag"));
        QVERIFY(!store.contains(QStringLiteral("flag")));
    }

    // With nothing stored, config returns its defaults: a 400×800 window and false. Written values
    // go into the shared store, and the width is stored under window_size_width as a double.
    void localConfigDefaultsAndRoundTrip() {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(QStringLiteral("store.conf")));
        LocalConfigService config(store);
        QCOMPARE(config.readWindowSize(), QSizeF(400, 800));
        QCOMPARE(config.readListChildrenWithReferences(), false);
        config.writeWindowSize(QSizeF(1024.5, 700));
        config.writeListChildrenWithReferences(true);
        QCOMPARE(config.readWindowSize(), QSizeF(1024.5, 700));
        QCOMPARE(store.readDouble(QStringLiteral("window_size_width")), 1024.5);
        QCOMPARE(config.readListChildrenWithReferences(), true);
    }

    // 2000 new ids must each pass isValidId, and the set must end with 2000 entries, so no id
    // repeats.
    void identifiersAreUrlSafeAndDistinct() {
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString id = newId();
            QVERIFY2(isValidId(id), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 2000);
    }

    // Values containing spaces, quotes or newlines are quoted and escaped so that the entry stays
    // on one line; a plain value such as abc stays bare.
    void logLinesAreKeyValuePairs() {
        const QString line = Logger::format(Logger::Level::Error, QStringLiteral("save failed"),
                                            {{"card", "abc"}, {"error", "disk \"full\"\nnow"}});
        QVERIFY(line.contains(QStringLiteral(" level=error msg=\"save failed\" card=abc ")));
        QVERIFY(line.contains(QStringLiteral("error=\"disk \\\"full\\\"\\nnow\"")));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }

    // The registry is one instance for the whole process, so this check fails if any earlier slot
    // has registered a LocalConfigService. A second put for the same type throws std::logic_error.
    void registryKeepsOneInstancePerType() {
        ServiceRegistry& registry = ServiceRegistry::instance();
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(QStringLiteral("s.conf")));
        QVERIFY(!registry.has<LocalConfigService>());
        LocalConfigService config(store);
        registry.put<LocalConfigService>(config);
        QCOMPARE(&registry.find<LocalConfigService>(), &config);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.put<LocalConfigService>(config));
    }
};

QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_key_value_store.moc"
