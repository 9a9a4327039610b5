// The window size kept across starts, read from the window itself and from
// the key/value store: the stored size sizes the window at start, and a
// resize is stored, also in the file the next start reads.
#include "support/AppHarness.h"

#include "core/storage/KeyValueStore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

QString storeFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("lumidex"),
                     QStringLiteral("lumidex"))
        .fileName();
}

} // namespace

class TestAppWindowSize : public QObject {
    Q_OBJECT

    AppHarness m_app;

private slots:
    void initTestCase() {
        // What an earlier run left in the store.
        QSettings earlier(storeFile(), QSettings::IniFormat);
        earlier.setValue(QStringLiteral("window_size_width"), QStringLiteral("640"));
        earlier.setValue(QStringLiteral("window_size_height"), QStringLiteral("520"));
        earlier.sync();
        QCOMPARE(earlier.status(), QSettings::NoError);
        QVERIFY(m_app.start());
    }

    void storedSizeSizesTheWindow() {
        QCOMPARE(m_app.window()->width(), 640);
        QCOMPARE(m_app.window()->height(), 520);
    }

    void resizeIsStored_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("both") << 900 << 700;
        QTest::newRow("width only") << 1250 << 700;
        QTest::newRow("height only") << 1250 << 610;
    }
    void resizeIsStored() {
        QFETCH(int, width);
        QFETCH(int, height);
        m_app.window()->resize(width, height);
        QTRY_COMPARE(m_app.window()->size(), QSize(width, height));
        KeyValueStore& store = getStorage();
        QTRY_COMPARE(store.readDouble(QStringLiteral("window_size_width")).value_or(-1),
                     double(width));
        QTRY_COMPARE(store.readDouble(QStringLiteral("window_size_height")).value_or(-1),
                     double(height));
        // The next start reads the file.
        const auto stored = [](const QString& key) {
            return KeyValueStore(storeFile()).readDouble(key).value_or(-1);
        };
        QTRY_COMPARE(stored(QStringLiteral("window_size_width")), double(width));
        QTRY_COMPARE(stored(QStringLiteral("window_size_height")), double(height));
    }
};

LUMIDEX_APP_TEST_MAIN(TestAppWindowSize)
#include "tst_app_window_size.moc"
