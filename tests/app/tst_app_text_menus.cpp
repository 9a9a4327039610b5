// The right-click menu of text: cut, copy, paste and select all in fields
// that can be edited; copy and select all on text that can only be read,
// where copying a card gives the text it stands for.
#include "support/AppHarness.h"

#include "app/shell/Navigation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

// Slots run in declaration order on one shared application. Each slot returns to the home screen
// when it is done.
class TestAppTextMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        // Markdown content: the copy check below expects this raw text, not its rendered form.
        m_app.createCards({{"Menu card", "some **bold** words"}});
        QVERIFY(m_app.waitForCardCount(1));
        m_app.resize(600);
    }

    void editableFieldCutsAndPastes() {
        Navigation::instance().toEditCardScreenFor(QString());
        QVERIFY(m_app.waitForScreen(QStringLiteral("editCardScreen")));
        QQuickItem* editor = m_app.findItem(QStringLiteral("contentEditor"));
        QVERIFY(editor);
        editor->forceActiveFocus();
        // keyClick gets each character through toLatin1, which is enough here because the text is
        // plain ASCII.
        for (const QChar c : QStringLiteral("hello menu"))
            QTest::keyClick(m_app.window(), c.toLatin1());
        QTRY_COMPARE(editor->property("text").toString(), QStringLiteral("hello menu"));

        QObject* menu = openMenuOf(editor);
        QVERIFY(menu);
        QVERIFY(item(menu, "cutText")->property("visible").toBool());
        QVERIFY(item(menu, "pasteText")->property("visible").toBool());
        // `trigger` closes the menu after each action, so every later action opens it again.
        trigger(menu, "selectAllText");
        QCOMPARE(editor->property("selectedText").toString(), QStringLiteral("hello menu"));

        menu = openMenuOf(editor);
        trigger(menu, "cutText");
        QTRY_COMPARE(editor->property("text").toString(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello menu"));

        menu = openMenuOf(editor);
        // Waits until paste is enabled before triggering it.
        QTRY_VERIFY(item(menu, "pasteText")->property("enabled").toBool());
        trigger(menu, "pasteText");
        QTRY_COMPARE(editor->property("text").toString(), QStringLiteral("hello menu"));
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void cardTextCopiesWhatItStandsFor() {
        Navigation::instance().toCardViewScreenByTitle(QStringLiteral("Menu card"));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QQuickItem* document = m_app.findItem(QStringLiteral("cardDocument"));
        QVERIFY(document);
        QObject* menu = openMenuOf(document);
        QVERIFY(menu);
        // Read-only text offers neither cut nor paste.
        QVERIFY(!item(menu, "cutText")->property("visible").toBool());
        QVERIFY(!item(menu, "pasteText")->property("visible").toBool());
        trigger(menu, "selectAllText");
        menu = openMenuOf(document);
        QTRY_VERIFY(item(menu, "copySelection")->property("enabled").toBool());
        trigger(menu, "copySelection");
        // The copied card reads as "# " plus its title, a blank line, then its raw content.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("# Menu card\n\nsome **bold** words"));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

private:
    // Right-clicks 10 px into the item, mapped to scene coordinates. The menu is looked up as a
    // child of that item, and its `opened` property is polled every 20 ms for up to 3 s. Returns
    // null if the menu is not found or never opens.
    QObject* openMenuOf(QQuickItem* text) {
        const QPointF at = text->mapToScene({10, 10});
        QTest::mouseClick(m_app.window(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        QObject* menu = text->findChild<QObject*>(QStringLiteral("textEditMenu"));
        if (!menu)
            return nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!menu->property("opened").toBool() && waited.elapsed() < 3000)
            QTest::qWait(20);
        return menu->property("opened").toBool() ? menu : nullptr;
    }
    static QObject* item(QObject* menu, const char* name) {
        return menu->findChild<QObject*>(QString::fromLatin1(name));
    }
    // Emits the entry's `triggered` directly instead of clicking it. The menu is then closed, and
    // the helper waits until it is hidden, so the next `openMenuOf` starts from a closed menu. A
    // failed QVERIFY here returns only from this helper.
    void trigger(QObject* menu, const char* name) {
        QObject* entry = item(menu, name);
        QVERIFY(entry);
        QMetaObject::invokeMethod(entry, "triggered");
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    AppHarness m_app;
};

LUMIDEX_APP_TEST_MAIN(TestAppTextMenus)
#include "tst_app_text_menus.moc"
