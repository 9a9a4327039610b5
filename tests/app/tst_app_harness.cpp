// The harness itself: a missing item fails the test that asked for it, by
// name and at the asking line, and the binary goes on to the next test.
#include "support/AppHarness.h"

#include <QProcess>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

const char* const probeVariable = "LUMIDEX_HARNESS_PROBE";

} // namespace

// Run in a child process: its failures are the expected result.
class HarnessProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_app.start()); }

    void missingItemUsed() {
        QQuickItem* item = m_app.findItem(QStringLiteral("noSuchItem"));
        QVERIFY(item);
        item->setProperty("text", QStringLiteral("never"));
    }

    void missingItemClicked() {
        m_app.click(m_app.findItem(QStringLiteral("noSuchButton")));
        QVERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
    }

    void absentItemAskedForQuietly() { QVERIFY(!m_app.tryFindItem(QStringLiteral("noSuchItem"))); }

    void presentItemFound() { QVERIFY(m_app.findItem(QStringLiteral("homePage"))); }

private:
    AppHarness m_app;
};

class TestAppHarness : public QObject {
    Q_OBJECT
private slots:
    void missingItemsFailTheirTestByNameWithoutEndingTheRun() {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());

        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2(probe.exitCode() == 2, qPrintable(out)); // QtTest exits with the failure count
        for (const char* line :
             {"FAIL!  : HarnessProbe::missingItemUsed() no visible item named \"noSuchItem\"",
              "FAIL!  : HarnessProbe::missingItemClicked() no visible item named "
              "\"noSuchButton\"",
              "PASS   : HarnessProbe::absentItemAskedForQuietly()",
              "PASS   : HarnessProbe::presentItemFound()"})
            QVERIFY2(out.contains(QLatin1String(line)), qPrintable(out));
        // The failure points at the line that asked, not into the harness.
        const qsizetype failure = out.indexOf(QLatin1String("noSuchItem"));
        const qsizetype location = out.indexOf(QLatin1String("Loc: ["), failure);
        QVERIFY2(location > failure, qPrintable(out));
        QVERIFY2(out.mid(location, out.indexOf(QLatin1Char(']'), location) - location)
                     .contains(QLatin1String("tst_app_harness.cpp")),
                 qPrintable(out));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir home;
    useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(probeVariable)) {
        HarnessProbe probe;
        return QTest::qExec(&probe, argc, argv);
    }
    TestAppHarness test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_harness.moc"
