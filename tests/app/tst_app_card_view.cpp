// The card view in the real application: references, formulas, the lists
// with their duplicate rules, copying, line spacing, the app bar's routes,
// deleting with its refusal, and a card deleted underneath.
#include "support/AppHarness.h"

#include "app/preferences/AppPreferences.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/editing/DeleteCard.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QClipboard>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

// Qt Test runs these private slots in declaration order against one started app and one set of
// cards, so the order matters: the refused and cancelled delete tests expect an empty trash, and
// only afterwards does deleteMovesTheCardToTheTrashAndReturns put Lonely there, which also changes
// the expected card count.
class TestAppCardView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test; each card entry gives a title and content, optionally followed
    // by tags and a list of other card titles, which Child D uses to name Dup Parent while also
    // linking to it in its content.
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        const auto cards = m_app.createCards({
            {"Target", "target body"},
            {"Source", "see [[Target]] and $$x^2$$", {"maths"}},
            {"Lonely", "nobody refers to me"},
            {"Dup Parent", "a parent"},
            {"Child D", "links back to [[Dup Parent]]", {}, {"Dup Parent"}},
            {"One line", "first"},
            {"Two lines", "first\nsecond"},
            {"Three lines", "first\nsecond\nthird"},
            {"Formulas", "$$y$$\nab\n$$x^2$$\ncd"},
            {"Formula free", "ab\ncd"},
            {"Doomed", "deleted from elsewhere"},
        });
        // Tests find cards by title through this map, so titles must stay unique: a second card
        // with the same title would overwrite the first id.
        for (const MetaCard& card : cards)
            m_ids.insert(card.title(), card.id());
        // Waits until the app shows every created card, so no test starts against a half-filled
        // list.
        QVERIFY(m_app.waitForCardCount(int(m_ids.size())));
    }

    // Source links to Target with [[Target]], so clicking that link must push a second card view
    // on top of the first.
    void referenceInTheContentOpensTheReferencedCard() {
        QObject* controller = open("Source");
        QVERIFY(controller);
        QCOMPARE(controller->property("tags").toStringList(), QStringList{"maths"});
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        QVERIFY(document);
        QPointF onLink;
        // linkPoint gives a negative x until a link is laid out, and QTRY_VERIFY keeps retrying
        // until the link can be clicked.
        QTRY_VERIFY((onLink = m_app.linkPoint(document)).x() >= 0);
        m_app.click(document, onLink);
        // Depth 3 is the home layout, Source's view and Target's view; depth 1 below is the home
        // layout alone.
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

    // Source holds $$x^2$$; the typeset formula shows up as an image from the latex image
    // provider, and the test allows up to 30 seconds for it.
    void formulasAreTypesetInTheContent() {
        QObject* controller = open("Source");
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->property("documentHtml").toString().contains(QStringLiteral("image://latex/")),
            30000);
        backHome();
    }

    void copyPutsTheActualTextOnTheClipboard() {
        QObject* controller = open("Source");
        // copyCard copies the whole card as a Markdown heading with the title, an empty line, then
        // the raw content with links and formulas unchanged.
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
        // Clearing first makes sure the compared text comes from the key press and not from
        // copyContent above.
        QGuiApplication::clipboard()->clear();
        document->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(document, "selectAll"));
        // Ctrl+C on the rendered document must give back the source text, heading included, not
        // the displayed text.
        QTest::keyClick(m_app.window(), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("# Source\n\nsee [[Target]] and $$x^2$$"));
        backHome();
    }

    // Lines follow one another at the content's line height (15 px, 1.5 on
    // desktop) with no empty line between them.
    void contentLinesAreOneLineHeightApart() {
        // Example: 15 × 1.4 = 21 px on a small screen, 15 × 1.5 = 22.5 px on a large one.
        const qreal lineHeight = 15 * (AppPreferences::instance().largeScreen() ? 1.5 : 1.4);
        const qreal one = documentHeight("One line");
        const qreal two = documentHeight("Two lines");
        const qreal three = documentHeight("Three lines");
        // The 1 px tolerance absorbs rounding: with one line at 21 px, two lines must measure
        // between 41 and 43 px.
        QVERIFY2(qAbs(two - one - lineHeight) <= 1,
                 qPrintable(QStringLiteral("%1 then %2").arg(one).arg(two)));
        QVERIFY(qAbs(three - two - lineHeight) <= 1);
    }

    // A display formula is a block of its own: the line feeds around it add no
    // empty lines.
    void displayFormulaAddsOnlyItsOwnHeight() {
        // Formulas holds two display formulas, $$y$$ and $$x^2$$, so the test waits for both
        // images before measuring.
        QObject* controller = open("Formulas");
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->property("documentHtml").toString().count(QStringLiteral("image://latex/")) == 2,
            30000);
        int formulas = 0;
        // Adds up the height attribute of every img tag in the rendered HTML, giving the total
        // height the formulas themselves take.
        const QRegularExpression heights(QStringLiteral("<img [^>]*height=\"(\\d+)\""));
        for (const auto& match : heights.globalMatch(controller->property("documentHtml").toString()))
            formulas += match.captured(1).toInt();
        const qreal with = documentHeight("Formulas");
        const qreal without = documentHeight("Formula free");
        const qreal lineHeight = 15 * (AppPreferences::instance().largeScreen() ? 1.5 : 1.4);
        // The formulas may add their own height and less than half a line more; an empty line from
        // the line feeds around a formula would add a full line height and fail. Example: formulas
        // 40 px high with 21 px lines allow a difference below 50.5 px.
        QVERIFY2(with - without < formulas + lineHeight / 2,
                 qPrintable(QStringLiteral("%1 with formulas %2 high, %3 without")
                                .arg(with).arg(formulas).arg(without)));
        backHome();
    }

    // Document positions after a display formula's table map to the text they show.
    void copyingPastDisplayFormulasKeepsTheSelection() {
        QObject* controller = open("Formulas");
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->property("documentHtml").toString().count(QStringLiteral("image://latex/")) == 2,
            30000);
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        QVERIFY(document);
        // Retries until the text document holds cd, that is, until the rich text has been built.
        QTRY_VERIFY(documentOf(document)->find(QStringLiteral("cd")).hasSelection());
        QTextDocument* text = documentOf(document);
        const int ab = text->find(QStringLiteral("ab")).selectionStart();
        const int cd = text->find(QStringLiteral("cd")).selectionStart();
        // characterCount counts the final paragraph separator, so one less is the position after
        // the last character.
        const int end = text->characterCount() - 1;
        // Each case selects document positions and expects the source text behind them: the first
        // runs from after a to after c, so it spans b, the $$x^2$$ table and c; the last starts at
        // 0 and so also takes the title heading.
        const struct {
            int from, to;
            QString copied;
        } cases[] = {
            {ab + 1, cd + 1, QStringLiteral("b\n$$x^2$$\nc")},
            {cd, cd + 2, QStringLiteral("cd")},
            {ab, end, QStringLiteral("ab\n$$x^2$$\ncd")},
            {0, end, QStringLiteral("# Formulas\n\n$$y$$\nab\n$$x^2$$\ncd")},
        };
        document->forceActiveFocus();
        for (const auto& c : cases) {
            QGuiApplication::clipboard()->clear();
            // select is the text item's own method taking start and end positions.
            QVERIFY(QMetaObject::invokeMethod(document, "select", Q_ARG(int, c.from), Q_ARG(int, c.to)));
            QTest::keyClick(m_app.window(), Qt::Key_C, Qt::ControlModifier);
            QTRY_COMPARE(QGuiApplication::clipboard()->text(), c.copied);
        }
        backHome();
    }

    // The card view's app bar must show its actions left to right in the listed order.
    void appBarActionsInOrderOpenSearchAndChildren() {
        open("Dup Parent");
        QList<QQuickItem*> actions;
        for (const char* name : {"searchButton", "childrenButton", "addChildButton", "editButton",
                                 "moreButton"})
            actions.append(m_app.findItem(QLatin1String(name)));
        QVERIFY(!actions.contains(nullptr));
        for (int i = 1; i < actions.size(); ++i)
            QVERIFY(actions[i - 1]->x() < actions[i]->x());

        m_app.click(m_app.findItem(QStringLiteral("searchButton")));
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/search"));
        // The search screen opens with empty arguments, not with this card.
        QCOMPARE(m_app.currentScreen()->property("arguments").toString(), QString());
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));

        m_app.click(m_app.findItem(QStringLiteral("childrenButton")));
        QTRY_COMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_children"));
        // The children screen receives this card as its argument, checked by id.
        QCOMPARE(m_app.currentScreen()->property("arguments").value<MetaCard>().id(),
                 m_ids.value("Dup Parent"));
        backHome();
    }

    // Child D is both a child of Dup Parent and a card that links to it, so its backlink is hidden
    // as a duplicate of the children list until showDuplicates is clicked.
    void duplicatesShowOnRequest() {
        QObject* controller = open("Dup Parent");
        QCOMPARE(controller->property("children").toStringList(), QStringList{"Child D"});
        QVERIFY(!controller->property("backlinksVisible").toBool());
        QQuickItem* showDuplicates = m_app.findItem(QStringLiteral("showDuplicates"));
        QVERIFY(showDuplicates);
        m_app.click(showDuplicates);
        QTRY_VERIFY(controller->property("backlinksVisible").toBool());
        QCOMPARE(controller->property("backlinks").toStringList(), QStringList{"Child D"});
        // Once the duplicates are shown, the button that showed them is gone and the backlinks row
        // takes its place.
        QVERIFY(!m_app.tryFindItem(QStringLiteral("showDuplicates")));
        QVERIFY(m_app.findItem(QStringLiteral("backlinksRow")));
        backHome();
    }

    // Target is still referenced by Source, so deleting it must be refused with a toast instead of
    // a dialog.
    void deleteOfAReferencedCardIsRefused() {
        open("Target");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QTRY_COMPARE(toastText(), QStringLiteral("Delete failed, please remove the reference to "
                                                 "the card from other cards first"));
        // The short wait gives a confirmation dialog time to appear, so the next check shows that
        // none does.
        QTest::qWait(50);
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(trashTitles().isEmpty());
        backHome();
    }

    // Cancelling the confirmation must leave the card in place and the trash empty.
    void cancelledDeleteChangesNothing() {
        open("Lonely");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QQuickItem* cancel = nullptr;
        QTRY_VERIFY((cancel = m_app.tryFindItem(QStringLiteral("dialogCancel"))));
        QCOMPARE(UiMessages::instance().dialogTitle(), QStringLiteral("Delete Card?"));
        QCOMPARE(UiMessages::instance().dialogContent(), QStringLiteral("Lonely"));
        m_app.click(cancel);
        QTRY_VERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(trashTitles().isEmpty());
        backHome();
    }

    // Confirming deletes Lonely, returns to the home layout and leaves exactly one card fewer.
    void deleteMovesTheCardToTheTrashAndReturns() {
        open("Lonely");
        chooseMenuItem(QStringLiteral("deleteCard"));
        QQuickItem* ok = nullptr;
        QTRY_VERIFY((ok = m_app.tryFindItem(QStringLiteral("dialogOk"))));
        m_app.click(ok);
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        QCOMPARE(toastText(), QStringLiteral("Delete successfully"));
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(trashTitles(), QStringList{"Lonely"});
        QVERIFY(m_app.waitForCardCount(int(m_ids.size()) - 1));
    }

    // Doomed is deleted from outside the open view, which must notice the deletion on its own.
    void cardDeletedUnderneathSaysSoAndOffersNoCardActions() {
        QObject* controller = open("Doomed");
        QVERIFY(controller);
        QVERIFY(!m_app.tryFindItem(QStringLiteral("deletedNotice")));
        // await waits for the deletion to finish before the view's state is checked.
        await(deleteCardToTrash(m_app.database(), ServiceRegistry::instance().find<ProjectRepository>(),
                                m_ids.value("Doomed")));
        QTRY_VERIFY(controller->property("missing").toBool());
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = m_app.tryFindItem(QStringLiteral("deletedNotice"))));
        QCOMPARE(notice->property("text").toString(), QStringLiteral("This card was deleted"));
        // Every card action is disabled, but search stays enabled.
        for (const char* name : {"childrenButton", "addChildButton", "editButton", "moreButton"}) {
            QQuickItem* action = m_app.findItem(QLatin1String(name));
            QVERIFY(action);
            QVERIFY2(!action->isEnabled(), name);
        }
        QQuickItem* search = m_app.findItem(QStringLiteral("searchButton"));
        QVERIFY(search);
        QVERIFY(search->isEnabled());
        // Neither a click on the disabled edit button nor the Delete key may navigate or open a
        // dialog; the wait gives either one time to show before the checks.
        m_app.click(m_app.findItem(QStringLiteral("editButton")));
        QTest::keyClick(m_app.window(), Qt::Key_Delete);
        QTest::qWait(100);
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/card_view"));
        QVERIFY(!UiMessages::instance().dialogOpen());
        backHome();
    }

private:
    // Returns null when no screen is shown or the screen has no controller.
    QObject* currentController() const {
        QQuickItem* screen = m_app.currentScreen();
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }
    // Returns null when the card view doesn't appear or shows another title, so a test's
    // QVERIFY(controller) catches a stale screen.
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
    // Takes the last moreButton found, which these tests treat as the one on the current screen,
    // and clicks the menu item only when it is fully opaque.
    void chooseMenuItem(const QString& name) {
        m_app.click(m_app.findItems(QStringLiteral("moreButton")).last());
        QQuickItem* item = nullptr;
        QTRY_VERIFY((item = m_app.tryFindItem(name)));
        QTRY_VERIFY(item->opacity() == 1.0);
        m_app.click(item);
    }
    // Returns null when the item has no text document.
    static QTextDocument* documentOf(QQuickItem* textEdit) {
        auto* document = textEdit->property("textDocument").value<QQuickTextDocument*>();
        return document ? document->textDocument() : nullptr;
    }
    // Opens the card, reads the laid-out content height and returns home, so calls can follow one
    // another; -1 marks a card that didn't open, which then fails the caller's comparisons.
    qreal documentHeight(const QString& title) {
        QObject* controller = open(title);
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        if (!controller || !document)
            return -1;
        QTest::qWait(50);  // the layout of the rich text
        const qreal height = document->property("contentHeight").toReal();
        Navigation::instance().backToHome();
        m_app.waitForScreen(QStringLiteral("layout"));
        return height;
    }
    QString toastText() const {
        QQuickItem* toast = m_app.findItem(QStringLiteral("toast"));
        return toast ? toast->property("text").toString() : QString();
    }
    // Reads the trash straight from the database, not from the UI.
    QStringList trashTitles() {
        const auto cards = await(m_app.database().run(
            [](DbSession& s) { return TrashRepository::listDeletedMetaCards(s); }));
        QStringList titles;
        for (const MetaCard& card : cards)
            titles.append(card.title());
        return titles;
    }

    // The running application, shared by all tests.
    AppHarness m_app;
    // Card ids keyed by title, filled in initTestCase.
    QHash<QString, QString> m_ids;
};

LUMIDEX_APP_TEST_MAIN(TestAppCardView)
#include "tst_app_card_view.moc"
