// Links naming a card or a tag, handled in the real application: which
// links open what, which are ignored, the toasts of unknown ids, and the
// launch link handled once per process across restarts of the root.
#include "support/AppHarness.h"

#include "app/links/DeepLinks.h"
#include "app/shell/AppRoot.h"
#include "app/shell/Navigation.h"
#include "app/shell/RouteArguments.h"
#include "app/shell/UiMessages.h"
#include "core/db/DbSession.h"

#include <QPointer>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestDeepLink : public QObject {
    Q_OBJECT

    AppHarness m_app;
    QString m_cardId;
    QString m_tagId;

private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        const QList<MetaCard> cards = m_app.createCards({{"Linked card", "text", {"topic"}}});
        QVERIFY(m_app.waitForCardCount(1));
        m_cardId = cards.first().id();
        m_tagId = await(m_app.database().run([](DbSession& s) {
            for (const TagRow& row : s.listTagRows())
                if (row.name == QLatin1String("topic"))
                    return row.id;
            return QString();
        }));
        QVERIFY(!m_tagId.isEmpty());
    }
    void cleanup() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        UiMessages::instance().showInfo(QString(), 1);
        QTRY_VERIFY(!UiMessages::instance().toastVisible());
    }

    void links_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("toast");
        QTest::newRow("card") << "lumidex://cards?id=%card"
                              << "/card_view"
                              << "";
        QTest::newRow("card, extra parameters")
            << "lumidex://cards/some/path?from=mail&id=%card&x=1"
            << "/card_view"
            << "";
        QTest::newRow("card, upper-case host") << "lumidex://CARDS?id=%card"
                                               << "/card_view"
                                               << "";
        QTest::newRow("card not found") << "lumidex://cards?id=nope"
                                        << "/"
                                        << "Card not found";
        QTest::newRow("id with quotes") << "lumidex://cards?id=x%27%20OR%20%271%27=%271"
                                        << "/"
                                        << "Card not found";
        QTest::newRow("tag") << "lumidex://tags?id=%tag"
                             << "/cards_of_tag"
                             << "";
        QTest::newRow("tag not found") << "lumidex://tags?id=%card"
                                       << "/"
                                       << "Tag not found";
        QTest::newRow("wrong host") << "lumidex://card?id=%card"
                                    << "/"
                                    << "";
        QTest::newRow("other host, same id") << "lumidex://tag?id=%tag"
                                             << "/"
                                             << "";
        QTest::newRow("no id") << "lumidex://cards?ids=%card"
                               << "/"
                               << "";
        QTest::newRow("empty id") << "lumidex://cards?id="
                                  << "/"
                                  << "";
        QTest::newRow("empty link") << ""
                                    << "/"
                                    << "";
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(QString, route);
        QFETCH(QString, toast);
        link.replace(QStringLiteral("%card"), m_cardId).replace(QStringLiteral("%tag"), m_tagId);
        handleDeepLink(QUrl(link));
        if (route != QLatin1String("/")) {
            QTRY_COMPARE(Navigation::instance().currentRoute(), route);
            QCOMPARE(Navigation::instance().depth(), 2);
            const QVariant arguments = Navigation::instance().argumentsAt(1);
            if (route == QLatin1String("/card_view"))
                QCOMPARE(arguments.value<CardViewScreenArguments>().metaCard.id(), m_cardId);
            else
                QCOMPARE(arguments.toString(), QStringLiteral("topic"));
        } else if (!toast.isEmpty()) {
            QTRY_COMPARE(UiMessages::instance().toastText(), toast);
            QVERIFY(UiMessages::instance().toastIsError());
        } else {
            // Ignored links answer nothing; give a lookup time to go wrong.
            QTest::qWait(300);
            QVERIFY(!UiMessages::instance().toastVisible());
        }
        if (route == QLatin1String("/"))
            QCOMPARE(Navigation::instance().depth(), 1);
    }

    void twoIdenticalLinksStackTwoCardViews() {
        const QUrl link(QStringLiteral("lumidex://cards?id=") + m_cardId);
        handleDeepLink(link);
        QTRY_COMPARE(Navigation::instance().depth(), 2);
        handleDeepLink(link);
        QTRY_COMPARE(Navigation::instance().depth(), 3);
        QCOMPARE(Navigation::instance().routes(), (QStringList{"/", "/card_view", "/card_view"}));
    }

    void commandLineLink_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList{"lumidex"} << "";
        QTest::newRow("link") << QStringList{"lumidex", "lumidex://cards?id=a"}
                              << "lumidex://cards?id=a";
        QTest::newRow("after a share")
            << QStringList{"lumidex", "--shared", "f.db", "LUMIDEX://tags?id=b"}
            << "lumidex://tags?id=b";
        QTest::newRow("other scheme") << QStringList{"lumidex", "https://cards?id=a"} << "";
        QTest::newRow("program name only") << QStringList{"lumidex://cards?id=a"} << "";
    }
    void commandLineLink() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        const std::optional<QUrl> found = linkFromArguments(arguments);
        QCOMPARE(found ? found->toString() : QString(), link);
    }

    // Last: the launch link is used up.
    void launchLinkIsHandledOnceAcrossRestarts() {
        DeepLinkService& service = DeepLinkService::instance();
        service.setInitialLink(QUrl(QStringLiteral("lumidex://cards?id=") + m_cardId));
        service.handleInitialLink();
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(service.initialLinkHandled());

        QPointer<QQuickItem> old(m_app.findItem(QStringLiteral("homePage")));
        AppRoot::instance().restart();
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
        QTest::qWait(300);
        // The new frame does not open the link a second time.
        QCOMPARE(Navigation::instance().depth(), 1);
    }
};

LUMIDEX_APP_TEST_MAIN(TestDeepLink)
#include "tst_deep_link.moc"
