// The first-run privacy consent popup in the real application: never asked
// with the toggle off or a consent stored, asked once per process otherwise,
// "同意" kept across restarts, "不同意并退出" ending the application, and the
// two links opening the agreement and the policy screens.
#include "support/AppHarness.h"

#include "app/settings/AppInfoSettings.h"
#include "app/settings/FeatureToggle.h"
#include "app/settings/LinkOpener.h"
#include "app/settings/PrivacyConsent.h"
#include "app/shell/AppRoot.h"
#include "app/shell/Navigation.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace lumidex;
using namespace lumidex::test;

namespace {

KeyValueStore& store() {
    return ServiceRegistry::instance().find<KeyValueStore>();
}

} // namespace

class TestAppPrivacyConsent : public QObject {
    Q_OBJECT

    AppHarness m_app;
    QList<QUrl> m_opened;
    int m_quits = 0;

    // The popup of the current home page, or nullptr when none was built.
    QObject* dialog() {
        QQuickItem* loader = m_app.tryFindItem(QStringLiteral("privacyConsentLoader"));
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    // A new process as far as the consent goes: the toggle, the stored value
    // (none when nullopt), the process-wide flag cleared, and a new root.
    void startProcess(bool toggle, const std::optional<QString>& stored) {
        FeatureToggle::setOverrides({std::nullopt, std::nullopt, toggle});
        if (stored)
            store().write(PrivacyConsent::approveKey, *stored);
        else
            store().remove(PrivacyConsent::approveKey);
        PrivacyConsent::resetForTesting();
        restartRoot();
    }
    void restartRoot() {
        QPointer<QQuickItem> old(m_app.findItem(QStringLiteral("homePage")));
        AppRoot::instance().restart();
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
        waitForFrames();
    }
    // Enough frames of the new home page for the popup to have been asked for.
    void waitForFrames() {
        QSignalSpy frames(m_app.window(), &QQuickWindow::afterAnimating);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                m_app.window()->update();
                return frames.count() >= 3;
            }(),
            5000);
    }
    bool dialogOpens() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            if (QObject* popup = dialog(); popup && popup->property("opened").toBool())
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    // A point on the link to `href` in a Text, or (-1, -1).
    static QPointF linkPointTo(QQuickItem* text, const QString& href) {
        for (qreal y = 4; y < text->height(); y += 4) {
            for (qreal x = 2; x < text->width(); x += 3) {
                QString link;
                QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link),
                                          Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (link == href)
                    return {x + 2, y};
            }
        }
        return {-1, -1};
    }

private slots:
    void initTestCase() {
        LinkOpener::setSystemOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        PrivacyConsent::setQuitForTesting([this] { ++m_quits; });
        AppInfoSettings settings;
        settings.privacyPolicyPage = QStringLiteral("https://example.org/privacy");
        settings.userAgreementPage = QStringLiteral("https://example.org/agreement");
        AppInfoSettings::setCurrent(settings);
        QVERIFY(m_app.start());
        m_app.resize(500, 800);
    }
    void cleanup() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        // Each test starts its own "process"; a popup left open must not
        // take the clicks of the next one.
        startProcess(false, std::nullopt);
        QTRY_VERIFY(!dialog() || !dialog()->property("visible").toBool());
        m_opened.clear();
        m_quits = 0;
    }
    void cleanupTestCase() { FeatureToggle::setOverrides({}); }

    void notAsked_data() {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("toggle off, no consent") << false << std::optional<QString>();
        QTest::newRow("toggle off, empty consent")
            << false << std::optional<QString>(QStringLiteral(""));
        QTest::newRow("toggle on, consent given")
            << true << std::optional<QString>(QStringLiteral("1"));
        QTest::newRow("toggle on, any non-empty consent")
            << true << std::optional<QString>(QStringLiteral("yes"));
    }
    void notAsked() {
        QFETCH(bool, toggle);
        QFETCH(std::optional<QString>, stored);
        startProcess(toggle, stored);
        QVERIFY(!PrivacyConsent::instance().mayAsk());
        // Not even built.
        QVERIFY(!dialog());
        QCOMPARE(store().readString(PrivacyConsent::approveKey), stored);
    }

    void askedOncePerProcess_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("no consent") << std::optional<QString>();
        QTest::newRow("empty consent") << std::optional<QString>(QStringLiteral(""));
    }
    void askedOncePerProcess() {
        QFETCH(std::optional<QString>, stored);
        startProcess(true, stored);
        QVERIFY(dialogOpens());
        QCOMPARE(dialog()->property("title").toString(), QStringLiteral("用户须知"));
        QVERIFY(!PrivacyConsent::instance().mayAsk());
        // Unanswered, the root restarts (a line count changed): not asked again
        // in this process, and nothing stored.
        restartRoot();
        QVERIFY(!dialog());
        QCOMPARE(store().readString(PrivacyConsent::approveKey), stored);
        // The next start asks again.
        PrivacyConsent::resetForTesting();
        restartRoot();
        QVERIFY(dialogOpens());
    }

    void approveIsKept() {
        startProcess(true, std::nullopt);
        QVERIFY(dialogOpens());
        QObject* popup = dialog();
        m_app.click(m_app.findItem(QStringLiteral("privacyApprove")));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QCOMPARE(store().readString(PrivacyConsent::approveKey),
                 std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(m_quits, 0);
        // Neither after a restart of the root nor in the next process.
        restartRoot();
        QVERIFY(!dialog());
        PrivacyConsent::resetForTesting();
        restartRoot();
        QVERIFY(!dialog());
    }

    void refuseQuits() {
        startProcess(true, std::nullopt);
        QVERIFY(dialogOpens());
        m_app.click(m_app.findItem(QStringLiteral("privacyRefuse")));
        QTRY_COMPARE(m_quits, 1);
        QCOMPARE(store().readString(PrivacyConsent::approveKey), std::nullopt);
    }

    void linksOpenThePolicyScreens_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("《用户协议》")
            << "/user_agreement"
            << "userAgreementScreen" << QUrl(QStringLiteral("https://example.org/agreement"));
        QTest::newRow("《隐私政策》")
            << "/privacy"
            << "privacyScreen" << QUrl(QStringLiteral("https://example.org/privacy"));
    }
    void linksOpenThePolicyScreens() {
        QFETCH(QString, href);
        QFETCH(QString, screen);
        QFETCH(QUrl, page);
        startProcess(true, std::nullopt);
        QVERIFY(dialogOpens());
        QObject* popup = dialog();
        QQuickItem* text = m_app.findItem(QStringLiteral("privacyConsentText"));
        QVERIFY(text);
        const QPointF at = linkPointTo(text, href);
        QVERIFY2(at.x() >= 0, qPrintable(href));
        m_app.click(text, at);
        QTRY_COMPARE(Navigation::instance().currentRoute(), href);
        QVERIFY(m_app.waitForScreen(screen));
        QCOMPARE(m_opened, QList<QUrl>{page});
        // The popup steps aside for the screen and is back when it is left,
        // still unanswered.
        QTRY_VERIFY(!popup->property("visible").toBool());
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(store().readString(PrivacyConsent::approveKey), std::nullopt);
    }
};

LUMIDEX_APP_TEST_MAIN(TestAppPrivacyConsent)
#include "tst_app_privacy_consent.moc"
