// Card tiles: content cut to the lines a tile shows, and the staggered grid
// that gives every tile its own height.
#include "support/AppHarness.h"

#include "app/cards/MasonryPlacement.h"
#include "app/cards/TileContentCut.h"
#include "app/preferences/AppPreferences.h"
#include "core/markup/TextCompiler.h"

#include <QTextLayout>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// LaTeX rendering is off, so any formula stays plain text in the displayed text.
RenderedText rendered(const QString& content) {
    RichTextOptions options;
    options.renderLatex = false;
    options.withJump = true;
    return TextCompiler(content).buildRichText(options);
}

// Lines the displayed text takes at `width`, each paragraph wrapped.
int linesOf(const QString& displayed, qreal width, const QFont& font) {
    // Each paragraph is laid out on its own at the same width, so every one of them, blank ones
    // included, adds the lines it wraps to.
    int lines = 0;
    for (const QString& paragraph : displayed.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        // Breaking anywhere when no word boundary fits lets a run without spaces, such as the
        // Chinese row, still wrap into lines.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

// Words are numbered "word0", "word1", and so on, separated by single spaces, so lengths grow with
// the count; a count of 0 gives an empty string.
QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word%1").arg(i));
    return list.join(QLatin1Char(' '));
}

} // namespace

class TestTileLayout : public QObject {
    Q_OBJECT
private slots:
    // The same 15-pixel font is used to cut the tiles and to count their lines, so both measure
    // alike.
    void initTestCase() { m_font.setPixelSize(15); }

    void placementFillsTheShortestColumn() {
        MasonryPlacement placement;
        placement.place({100, 50, 70, 30, 40}, 2);
        // 100 | 50, then 70 goes under 50 (120), 30 under 100 (130), 40 under 120.
        const QList<int> columns{0, 1, 1, 0, 1};
        const QList<double> ys{0, 0, 50, 100, 120};
        for (int i = 0; i < placement.size(); ++i) {
            QCOMPARE(placement.slot(i).column, columns[i]);
            QCOMPARE(placement.slot(i).y, ys[i]);
        }
        // The content height is the taller column: column 1 ends at 120 + 40 = 160, column 0 at
        // 130.
        QCOMPARE(placement.contentHeight(), 160.0);
        QCOMPARE(placement.itemsBetween(0, 10), (QList<int>{0, 1}));
        // A tile counts when its span overlaps the range. Tile 0 covers 0 to 100 and misses 110,
        // while 2 (50 to 120), 3 (100 to 130) and 4 (120 to 160) overlap. A range starting at 160
        // finds nothing, since tile 4 ends there.
        QCOMPARE(placement.itemsBetween(110, 125), (QList<int>{2, 3, 4}));
        QCOMPARE(placement.itemsBetween(160, 500), QList<int>{});
        // Placing no tiles resets the content height to 0, whatever the column count.
        placement.place({}, 3);
        QCOMPARE(placement.contentHeight(), 0.0);
    }

    void cutKeepsTheLinesAsked_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qreal>("width");
        QTest::newRow("long paragraph, 1 line") << words(300) << 1 << 300.0;
        QTest::newRow("long paragraph, 3 lines") << words(300) << 3 << 300.0;
        QTest::newRow("long paragraph, 5 lines") << words(300) << 5 << 250.0;
        QTest::newRow("short lines, 3") << QStringLiteral("a\nb\nc\nd\ne\nf") << 3 << 300.0;
        // Blank lines take a line each, so three lines of "a\n\n\nb\nc" are "a" and two empty
        // ones.
        QTest::newRow("blank lines count") << QStringLiteral("a\n\n\nb\nc") << 3 << 300.0;
        QTest::newRow("bold is wider")
            << QStringLiteral("**") + words(200) + QStringLiteral("**") << 3 << 280.0;
        // 400 copies of one CJK character with no spaces, so lines break inside the run.
        QTest::newRow("Chinese") << QString(400, QChar(0x4e2d)) << 3 << 300.0;
    }
    void cutKeepsTheLinesAsked() {
        QFETCH(QString, content);
        QFETCH(int, lines);
        QFETCH(qreal, width);
        const RenderedText full = rendered(content);
        const RenderedText cut = cutToTileLines(full, lines, width, m_font);
        QString shown = cut.displayedText();
        // A cut tile ends with one ellipsis character (U+2026). Once it is removed, what remains
        // must be a strict prefix of the full displayed text.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        shown.chop(1);
        QVERIFY(full.displayedText().startsWith(shown));
        QVERIFY(shown.size() < full.displayedText().size());
        // Cut where the asked line ends: the lines shown are exactly those.
        const QFont bold = [this] {
            QFont f = m_font;
            f.setBold(true);
            return f;
        }();
        const bool isBold = content.startsWith(QLatin1String("**"));
        // Bold content is measured with a bold font, because wider letters wrap sooner and end the
        // lines earlier.
        QCOMPARE(linesOf(shown, width, isBold ? bold : m_font), lines);
    }

    void shortContentIsNotCut() {
        const RenderedText full = rendered(QStringLiteral("one\ntwo"));
        const RenderedText cut = cutToTileLines(full, 3, 300, m_font);
        // Two lines fit within three, so the displayed text comes back unchanged.
        QCOMPARE(cut.displayedText(), full.displayedText());
    }

    void formulaIsKeptWholeOrLeftOut() {
        RichTextOptions options;
        options.renderLatex = true;
        // Every formula is typeset to the same image tag, so the formula is set apart from the
        // plain lines around it.
        options.typeset = [](const QString&, bool) -> std::optional<QString> {
            return QStringLiteral("<img src=\"x\"/>");
        };
        const RenderedText full =
            TextCompiler(QStringLiteral("a\nb\n$$x^2$$\nc\nd")).buildRichText(options);
        for (int lines = 1; lines <= 4; ++lines) {
            const RenderedText cut = cutToTileLines(full, lines, 300, m_font);
            // For every line count from 1 to 4, any formula span still in the cut shows exactly
            // one displayed character.
            for (const RenderSpan& span : cut.spans) {
                if (span.formula)
                    QCOMPARE(span.displayed.size(), 1);
            }
        }
    }

    void tilesShowTheirLinesInTheApp_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        // Two more on a large screen.
        QTest::newRow("1") << 1 << 3;
        QTest::newRow("3") << 3 << 5;
    }
    void tilesShowTheirLinesInTheApp() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        // The app is started only once, so rows after the first reuse it and only the stored line
        // count and the size change.
        startApp();
        AppPreferences::instance().setDisplayLines(stored);
        m_app.resize(600);
        QQuickItem* tile = nullptr;
        // Tiles appear asynchronously, so the lookups are retried until the titled tile is
        // visible.
        QTRY_VERIFY((tile = tileTitled(QStringLiteral("Manual"))));
        QQuickItem* content = tile->findChild<QQuickItem*>(QStringLiteral("tileContent"));
        QQuickItem* shortTile = nullptr;
        QTRY_VERIFY((shortTile = tileTitled(QStringLiteral("Short"))));
        QQuickItem* oneLine = shortTile->findChild<QQuickItem*>(QStringLiteral("tileContent"));
        QVERIFY(content && oneLine);
        // Rich text reports no line count: compare with a tile of one line.
        QTRY_COMPARE(qRound(content->height() / oneLine->height()), shown);
        QVERIFY(content->property("text").toString().contains(QChar(0x2026)));
    }

    void gridTilesTakeTheirOwnHeight_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // In this order: a new grid, then the same grid narrower, then two columns.
        QTest::newRow("1300") << 1300 << 3;
        QTest::newRow("1250") << 1250 << 3;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("1300 again") << 1300 << 3;
    }
    void gridTilesTakeTheirOwnHeight() {
        QFETCH(int, width);
        QFETCH(int, columns);
        startApp();
        AppPreferences::instance().setDisplayLines(3);
        m_app.resize(width, 900);
        // Tiles of one column follow each other without gaps or overlaps,
        // and their heights differ with their content.
        QTRY_VERIFY2(columnsAreTight(columns), qPrintable(m_failure));
    }

private:
    void startApp() {
        // m_started guards the single start, so the cards below are created only once across all
        // tests. Cards get i * i * 3 words (0, 3, 12, 27 …) so their tiles differ in height.
        // "Manual" is long enough to be cut, and "Short" gives a one-line tile to measure against.
        if (m_started)
            return;
        m_started = true;
        QVERIFY(m_app.start());
        QList<NewCard> cards;
        for (int i = 0; i < 12; ++i)
            cards.append({QStringLiteral("Card %1").arg(i), words(i * i * 3)});
        cards.append({QStringLiteral("Manual"), words(400)});
        cards.append({QStringLiteral("Short"), QStringLiteral("one line")});
        m_app.createCards(cards);
        QVERIFY(m_app.waitForCardCount(int(cards.size())));
    }

    QQuickItem* tileTitled(const QString& title) const {
        // Matches on the title in the tile's "card" property. A null result means no visible tile
        // has that title yet, which the callers retry with QTRY.
        for (QQuickItem* tile : m_app.visibleTiles()) {
            if (tile->property("card").toMap().value("title") == title)
                return tile;
        }
        return nullptr;
    }

    // Whether the visible tiles stand in `columns` columns, each tile right
    // below the one above it; `m_failure` says what is wrong otherwise.
    bool columnsAreTight(int columns) {
        // A tight layout is refused when fewer than 6 tiles are visible, the column count differs
        // from the one asked, or every tile has the same rounded height.
        const QList<QQuickItem*> tiles = m_app.visibleTiles();
        QMap<int, QList<QRectF>> byColumn;
        QSet<int> heights;
        for (QQuickItem* tile : tiles) {
            const QRectF r(tile->mapToScene({0, 0}), QSizeF(tile->width(), tile->height()));
            // Tiles are grouped by their rounded scene x, so tiles of one column share a key.
            byColumn[qRound(r.x())].append(r);
            heights.insert(qRound(r.height()));
        }
        if (tiles.size() < 6 || byColumn.size() != columns || heights.size() < 2) {
            m_failure = QStringLiteral("%1 tiles in %2 columns, %3 heights")
                            .arg(tiles.size())
                            .arg(byColumn.size())
                            .arg(heights.size());
            return false;
        }
        // Each column is taken by value, so sorting it by y leaves byColumn unchanged.
        for (QList<QRectF> column : byColumn) {
            std::sort(column.begin(), column.end(),
                      [](const QRectF& a, const QRectF& b) { return a.y() < b.y(); });
            for (int i = 1; i < column.size(); ++i) {
                const double gap = column[i].y() - column[i - 1].bottom();
                // Each tile's top must lie within 4.5 pixels of the bottom of the tile above it,
                // in either direction. A larger gap or overlap fails, and its size and x are
                // recorded.
                if (qAbs(gap) > 4.5) {
                    m_failure = QStringLiteral("gap %1 at x %2").arg(gap).arg(column[i].x());
                    return false;
                }
            }
        }
        return true;
    }

    // Filled by columnsAreTight to explain a false result; it is read in the QTRY message.
    QString m_failure;
    QFont m_font;
    AppHarness m_app;
    // Set once the app is started, so later tests skip starting it again.
    bool m_started = false;
};

LUMIDEX_APP_TEST_MAIN(TestTileLayout)
#include "tst_tile_layout.moc"
