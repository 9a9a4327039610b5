// A card longer than what the shared list keeps of each content: its tile
// reads as before, and the card view, copying, the editor and a tile asking
// for many lines all get the whole text.
#include "support/AppHarness.h"

#include "app/cards/TileContent.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "core/repositories/MetaCardRepository.h"

#include <QClipboard>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

const QString kTail = QStringLiteral("TAILEND");

QString longContent() {
    QString text = QStringLiteral("**Bold start** and some words\n");
    for (int line = 0; line < 120; ++line)
        text += QStringLiteral("line %1 with a few more words to make it long\n").arg(line);
    return text + kTail;
}

} // namespace

class TestAppLongCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        const auto cards = m_app.createCards({{"Long", longContent()}, {"Short", "short"}});
        m_long = cards.at(0);
        QVERIFY(m_long.content().size() > MetaCardRepository::kListContentCap);
        QVERIFY(m_app.waitForCardCount(2));
    }

    void sharedListKeepsTheBeginningAndTheLength() {
        const MetaCard* listed = GlobalState::metaCards().findById(m_long.id());
        QVERIFY(listed);
        QVERIFY(!listed->isContentComplete());
        QCOMPARE(listed->contentLength(), m_long.content().size());
        QVERIFY(m_long.content().startsWith(listed->content()));
    }

    void tileShowsWhatTheWholeCardWouldShow() {
        const MetaCard* listed = GlobalState::metaCards().findById(m_long.id());
        QVERIFY(listed);
        const QFont font;
        TileContent& tiles = TileContent::instance();
        for (const int lines : {1, 3, 12}) {
            const QString expected = tiles.html(m_long, lines, 300, font);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(tiles.html(*listed, lines, 300, font), expected);
        }
        // Lines beyond what the beginning holds: the whole text is read and
        // the tiles are asked again.
        const int revision = tiles.revision();
        QVERIFY(!tiles.html(m_long.id(), 400, 300, font).contains(kTail));
        QTRY_VERIFY(tiles.revision() > revision);
        QCOMPARE(tiles.html(m_long.id(), 400, 300, font), tiles.html(m_long, 400, 300, font));
        QVERIFY(tiles.html(m_long.id(), 400, 300, font).contains(kTail));
    }

    void cardViewAndCopyHaveTheWholeText() {
        Navigation::instance().toCardViewScreenById(m_long.id());
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QObject* controller = currentController();
        QVERIFY(controller);
        QTRY_VERIFY(controller->property("documentHtml").toString().contains(kTail));
        QGuiApplication::clipboard()->clear();
        QVERIFY(QMetaObject::invokeMethod(controller, "copyContent"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), m_long.content());
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void editorOpensTheWholeText() {
        // Opened from the shared list's card, as a tile's edit action does.
        Navigation::instance().toEditCardScreenFor(m_long.id());
        QVERIFY(m_app.waitForScreen(QStringLiteral("editCardScreen")));
        QQuickItem* editor = m_app.findItem(QStringLiteral("contentEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->property("text").toString().startsWith(m_long.content()));
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

private:
    QObject* currentController() const {
        QQuickItem* screen = m_app.currentScreen();
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }

    AppHarness m_app;
    MetaCard m_long;
};

LUMIDEX_APP_TEST_MAIN(TestAppLongCards)
#include "tst_app_long_cards.moc"
