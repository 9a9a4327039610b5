// Renders a card through the rich-text path a card view uses (markup → HTML with typeset
// formulas → QML TextEdit) and checks the formulas on the screen.
#include "core/markup/RichTextHtml.h"
#include "core/markup/TextCompiler.h"
#include "latex/LatexTypesetter.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace lumidex;

namespace {

// Same colour as the TextEdit's `color: "#202124"`, so each formula is typeset in the ink of the
// text around it and the white-background comparison below expects that grey.
const QColor textColour(0x20, 0x21, 0x24);
// Matches `font.pixelSize: 20` in the QML, so formula images are scaled to the text they sit in.
constexpr int fontPixels = 20;

// The formula in the list item follows bold, italic and link spans, so its character offset is
// summed over several spans; the second formula stands on its own line. The test expects exactly
// these two, inline first, display second.
const QString card = QStringLiteral("**Bold words** and *italic words*, see [[Another card]].\n"
                                    "* first item with $$e^{i\\pi}+1=0$$ inline\n"
                                    "* second item\n"
                                    "$$\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}$$\n"
                                    "The end.");

// A white window with a read-only rich-text TextEdit inset 16 px on each side (488 px wide in a
// 520 px window); the `text` and `edit` aliases let the test set the HTML and reach the item.
const QByteArray qml = R"qml(
import QtQuick
Window {
    width: 520; height: 300; visible: true; color: "white"
    property alias text: edit.text
    property alias edit: edit
    TextEdit {
        id: edit
        x: 16; y: 16; width: parent.width - 32
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        readOnly: true
        font.pixelSize: 20
        color: "#202124"
    }
}
)qml";

// How far `formula`, drawn over white, is from the screen at `topLeft`: the mean grey-level
// difference per pixel, 0 for a perfect match.
double difference(const QImage& screen, const QImage& formula, QPoint topLeft) {
    // Each formula pixel is blended over white: expected = 255 − alpha·(255 − grey). An opaque
    // #202124 pixel (grey 33) expects 33, a transparent one expects 255; points off the screen
    // count as white.
    double total = 0;
    for (int y = 0; y < formula.height(); ++y) {
        for (int x = 0; x < formula.width(); ++x) {
            const QColor ink = formula.pixelColor(x, y);
            const double expected = 255 - ink.alphaF() * (255 - qGray(ink.rgb()));
            const QPoint at = topLeft + QPoint(x, y);
            const double seen = screen.rect().contains(at) ? qGray(screen.pixel(at)) : 255;
            total += qAbs(expected - seen);
        }
    }
    // Mean absolute grey-level error over every formula pixel, on a 0–255 scale; callers accept a
    // match below 8.
    return total / (formula.width() * formula.height());
}

// `difference` starts at 1e9, so the first candidate always replaces it; an empty search area
// keeps that value and fails every `< 8` check.
struct Match {
    QPoint topLeft;
    double difference = 1e9;
};

// Tries every top-left in `searchTopLefts`, edges included, and keeps the smallest difference. The
// strict `<` keeps the earliest on ties, top row first, then leftmost. The cost is the area
// searched times the formula's pixel count.
Match bestMatch(const QImage& screen, const QImage& formula, QRect searchTopLefts) {
    Match best;
    for (int y = searchTopLefts.top(); y <= searchTopLefts.bottom(); ++y) {
        for (int x = searchTopLefts.left(); x <= searchTopLefts.right(); ++x) {
            const double d = difference(screen, formula, {x, y});
            if (d < best.difference)
                best = {{x, y}, d};
        }
    }
    return best;
}

// Counts pixels with grey below 128 in `area`, edges included; the tests use this as evidence that
// something is drawn there.
int darkPixels(const QImage& screen, QRect area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(screen.pixel(x, y)) < 128;
    }
    return dark;
}

} // namespace

class TestFormulaScreenshot : public QObject {
    Q_OBJECT
private slots:
    // Selects the software scene graph before the engine creates any window, so that `grabWindow`
    // reads back the rendered pixels.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void formulasShowInRichText() {
        LatexTypesetter typesetter;
        QQmlApplicationEngine engine;
        engine.addImageProvider(LatexTypesetter::providerName(), typesetter.createImageProvider());

        // Typeset ahead: a first rendering only collects the formulas.
        QList<LatexTypesetter::Formula> formulas;
        RichTextOptions collect;
        collect.renderLatex = true;
        // This callback returns nullopt, so nothing is drawn; it only records each formula and its
        // display flag in document order, for `prepare` to typeset ahead.
        collect.typeset = [&formulas](const QString& formula,
                                      bool display) -> std::optional<QString> {
            formulas.append({formula, display});
            return std::nullopt;
        };
        TextCompiler(card).buildRichText(collect);
        QCOMPARE(formulas.size(), 2);
        QVERIFY(!formulas[0].display);
        QVERIFY(formulas[1].display);
        // The spy is set up before `prepare` because `prepared` arrives later from the event loop;
        // the wait allows up to 20 s.
        QSignalSpy prepared(&typesetter, &LatexTypesetter::prepared);
        typesetter.prepare(formulas, textColour, fontPixels);
        QVERIFY(prepared.wait(20000));

        RichTextOptions options;
        options.renderLatex = true;
        options.withJump = true;
        // Bound to the same colour and size as `prepare`, so every lookup hits the cache. The
        // count check below confirms that both formulas became images.
        options.typeset = typesetter.resolver(textColour, fontPixels);
        const RenderedText rendered = TextCompiler(card).buildRichText(options);
        const QString html = toRichTextHtml(rendered, {QStringLiteral("#1a73e8")});
        QVERIFY2(html.count(QStringLiteral("image://latex/")) == 2, qPrintable(html));

        engine.loadData(qml);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        // The HTML is set before waiting for exposure. `edit` is then fetched through the property
        // alias declared in the QML.
        window->setProperty("text", html);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* edit = window->property("edit").value<QQuickItem*>();
        QVERIFY(edit);
        // Waits until layout is done (the card's lines plus the display formula exceed 100 px),
        // then waits briefly before grabbing.
        QTRY_VERIFY(edit->height() > 100);
        QTest::qWait(50);
        const QImage screen = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        // The grab must cover the whole window at its device pixel ratio. It is saved to
        // `LUMIDEX_SCREENSHOT_DIR`, or the temp directory, for inspection.
        QCOMPARE(screen.size(), window->size() * window->devicePixelRatio());
        const QString dir = qEnvironmentVariable("LUMIDEX_SCREENSHOT_DIR", QDir::tempPath());
        QVERIFY(screen.save(dir + QStringLiteral("/formula-rich-text.png")));

        // The inline formula: where the TextEdit put its object character, the typeset
        // image, with its baseline on the text's baseline.
        int formulaOffset = 0;
        // Sums the displayed lengths of the spans before the first formula span, giving the
        // TextEdit position of the inline formula's object character.
        for (const RenderSpan& span : rendered.spans) {
            if (span.formula)
                break;
            formulaOffset += span.displayed.size();
        }
        QRectF cursor;
        QVERIFY(QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, cursor),
                                          Q_ARG(int, formulaOffset)));
        // `positionToRectangle` returns edit-local coordinates; adding the edit's position gives
        // window pixels. The cursor rectangle spans the height of that line.
        const QRect line = cursor.translated(edit->position()).toAlignedRect();
        const auto inlineFormula =
            typesetter.cached(formulas[0].source, false, textColour, fontPixels);
        QVERIFY(inlineFormula);
        const QImage inlineImage = inlineFormula->image;
        // The image is assumed to start at the cursor's top-left. More than 2 % (1/50) dark pixels
        // there shows that the formula was drawn and not left blank.
        const QRect inlineArea(line.topLeft(), inlineImage.size());
        QVERIFY2(darkPixels(screen, inlineArea) > inlineImage.width() * inlineImage.height() / 50,
                 "blank where the inline formula stands");
        // Searches 5 columns (±2 px) around the cursor, and every row from one image height above
        // the line's top to its bottom. For example, a 30 px image on a line at y=100, 26 px tall,
        // is tried at tops 70..125.
        const Match inlineMatch =
            bestMatch(screen, inlineImage,
                      QRect(line.left() - 2, line.top() - inlineImage.height(), 5,
                            line.height() + inlineImage.height()));
        QVERIFY2(inlineMatch.difference < 8, qPrintable(QString::number(inlineMatch.difference)));

        // The text's baseline: the bottom of "with" just before the formula (no descenders).
        QRectF withStart;
        // Five characters before the formula is the `w` of "with " (four letters and a space),
        // giving the word's left edge.
        QVERIFY(QMetaObject::invokeMethod(edit, "positionToRectangle",
                                          Q_RETURN_ARG(QRectF, withStart),
                                          Q_ARG(int, formulaOffset - 5)));
        const int wordLeft = qRound(withStart.x() + edit->x());
        int textBaseline = -1;
        // Scans each row of the line between the start of "with" and 4 px left of the formula. The
        // last row with any dark pixel, plus one, is the baseline; it stays −1 if no ink is found.
        for (int y = line.top(); y <= line.bottom(); ++y) {
            if (darkPixels(screen, QRect(wordLeft, y, inlineArea.left() - wordLeft - 4, 1)) > 0)
                textBaseline = y + 1;
        }
        // The formula's baseline on screen is the matched top plus the image's own baseline
        // offset; it must agree with the text baseline within 1 px.
        const int formulaBaseline = inlineMatch.topLeft.y() + inlineFormula->baseline;
        qInfo() << "text baseline" << textBaseline << "formula baseline" << formulaBaseline;
        QVERIFY2(qAbs(formulaBaseline - textBaseline) <= 1,
                 qPrintable(
                     QStringLiteral("formula %1, text %2").arg(formulaBaseline).arg(textBaseline)));

        // The display formula: centred in the text's width, below the inline one.
        const auto displayFormula =
            typesetter.cached(formulas[1].source, true, textColour, fontPixels);
        QVERIFY(displayFormula);
        const QImage displayImage = displayFormula->image;
        // The centred left is edit x plus half the spare width: with x=16, width 488 and a 200 px
        // image, 16 + 144 = 160.
        const int centredLeft = qRound(edit->x() + (edit->width() - displayImage.width()) / 2.0);
        // Searches ±3 columns around the centre, and rows from the inline line's bottom to the
        // lowest top that keeps the image on screen.
        const Match displayMatch =
            bestMatch(screen, displayImage,
                      QRect(centredLeft - 3, line.bottom(), 7,
                            screen.height() - line.bottom() - displayImage.height()));
        QVERIFY2(displayMatch.difference < 8, qPrintable(QString::number(displayMatch.difference)));
        // The match must lie within 1 px of centre and contain more than 2 % dark pixels, so a
        // blank area that happens to match white cannot pass.
        QVERIFY(qAbs(displayMatch.topLeft.x() - centredLeft) <= 1);
        QVERIFY(darkPixels(screen, QRect(displayMatch.topLeft, displayImage.size())) >
                displayImage.width() * displayImage.height() / 50);
    }
};

QTEST_MAIN(TestFormulaScreenshot)
#include "tst_formula_screenshot.moc"
