// The card view in the real application: references, formulas, the lists
// with their duplicate rules, copying, and deleting with its refusal.
#include "support/AppHarness.h"

#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/repositories/TrashRepository.h"

#include <QClipboard>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppCardView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        const auto cards = m_app.createCards({
            {"Target", "target body"},
            {"Source", "see [[Target]] and $$x^2$$", {"maths"}},
            {"Lonely", "nobody refers to me"},
            {"Dup Parent", "a parent"},
            {"Child D", "links back to [[Dup Parent]]", {}, {"Dup Parent"}},
        });
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        QVERIFY(m_app.waitForCardCount(5));
    }

    void referenceInTheContentOpensTheReferencedCard() {
        QObject* controller = open("Source");
        QVERIFY(controller);
        QCOMPARE(controller->property("tags").toStringList(), QStringList{"maths"});
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        QVERIFY(document);
        QPointF onLink;
        QTRY_VERIFY((onLink = m_app.linkPoint(document)).x() >= 0);
        m_app.click(document, onLink);
        QTRY_COMPARE(Navigation::instance().depth(), 3);
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QCOMPARE(currentController()->property("title").toString(), QStringLiteral("Target"));
        // Target is referenced by Source: a backlink, no children.
        QCOMPARE(currentController()->property("backlinks").toStringList(), QStringList{"Source"});
        QVERIFY(!currentController()->property("childrenVisible").toBool());

        // The home button goes straight back from two levels deep.
        m_app.click(m_app.findItems(QStringLiteral("homeButton")).last());
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        QCOMPARE(Navigation::instance().depth(), 1);
    }

    void formulasAreTypesetInTheContent() {
        QObject* controller = open("Source");
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->property("documentHtml").toString().contains(QStringLiteral("image://latex/")),
            30000);
        backHome();
    }

    void copyPutsTheActualTextOnTheClipboard() {
        QObject* controller = open("Source");
        QVERIFY(QMetaObject::invokeMethod(controller, "copyCard"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("# Source\n\nsee [[Target]] and $$x^2$$"));
        QCOMPARE(toastText(), QStringLiteral("Copy successfully"));
        QVERIFY(QMetaObject::invokeMethod(controller, "copyTitle"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Source"));
        QVERIFY(QMetaObject::invokeMethod(controller, "copyContent"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("see [[Target]] and $$x^2$$"));

        // Selecting the whole text and copying it with the keyboard.
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        QVERIFY(document);
        QGuiApplication::clipboard()->clear();
        document->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(document, "selectAll"));
        QTest::keyClick(m_app.window(), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("# Source\n\nsee [[Target]] and $$x^2$$"));
        backHome();
    }

    void duplicatesShowOnRequest() {
        QObject* controller = open("Dup Parent");
        QCOMPARE(controller->property("children").toStringList(), QStringList{"Child D"});
        QVERIFY(!controller->property("backlinksVisible").toBool());
        QQuickItem* showDuplicates = m_app.findItem(QStringLiteral("showDuplicates"));
        QVERIFY(showDuplicates);
        m_app.click(showDuplicates);
        QTRY_VERIFY(controller->property("backlinksVisible").toBool());
        QCOMPARE(controller->property("backlinks").toStringList(), QStringList{"Child D"});
        QVERIFY(!m_app.findItem(QStringLiteral("showDuplicates")));
        QVERIFY(m_app.findItem(QStringLiteral("backlinksRow")));
        backHome();
    }

    void deleteOfAReferencedCardIsRefused() {
        open("Target");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QTRY_COMPARE(toastText(), QStringLiteral("Delete failed, please remove the reference to "
                                                 "the card from other cards first"));
        QTest::qWait(50);
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(trashTitles().isEmpty());
        backHome();
    }

    void cancelledDeleteChangesNothing() {
        open("Lonely");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QQuickItem* cancel = nullptr;
        QTRY_VERIFY((cancel = m_app.findItem(QStringLiteral("dialogCancel"))));
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Delete Card?"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Lonely"));
        m_app.click(cancel);
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(trashTitles().isEmpty());
        backHome();
    }

    void deleteMovesTheCardToTheTrashAndReturns() {
        open("Lonely");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QQuickItem* ok = nullptr;
        QTRY_VERIFY((ok = m_app.findItem(QStringLiteral("dialogOk"))));
        m_app.click(ok);
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        QCOMPARE(toastText(), QStringLiteral("Delete successfully"));
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(trashTitles(), QStringList{"Lonely"});
        QVERIFY(m_app.waitForCardCount(4));
    }

private:
    QObject* currentController() const {
        QQuickItem* screen = m_app.currentScreen();
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }
    QObject* open(const QString& title) {
        Navigation::instance().toCardViewScreenById(m_ids.value(title));
        if (!m_app.waitForScreen(QStringLiteral("cardViewScreen")))
            return nullptr;
        QObject* controller = currentController();
        return controller && controller->property("title") == title ? controller : nullptr;
    }
    void backHome() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }
    void chooseMenuItem(const QString& name) {
        m_app.click(m_app.findItems(QStringLiteral("moreButton")).last());
        QQuickItem* item = nullptr;
        QTRY_VERIFY((item = m_app.findItem(name)));
        QTRY_VERIFY(item->opacity() == 1.0);
        m_app.click(item);
    }
    QString toastText() const {
        QQuickItem* toast = m_app.findItem(QStringLiteral("toast"));
        return toast ? toast->property("text").toString() : QString();
    }
    QStringList trashTitles() {
        const auto cards = await(m_app.database().run(
            [](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); }));
        QStringList titles;
        for (const MetaCard& card : cards)
            titles.append(card.title());
        return titles;
    }

    AppHarness m_app;
    QHash<QString, QString> m_ids;
};

LUMIDEX_APP_TEST_MAIN(TestAppCardView)
#include "tst_app_card_view.moc"
