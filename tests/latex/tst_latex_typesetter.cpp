/*
 * Exercises LatexTypesetter through one shared instance, created in initTestCase and destroyed in
 * cleanupTestCase. Each test calls `prepare` through a helper that waits for the `prepared` signal
 * carrying that call's ticket, then reads results back through `state`, `cached`, `imageHtml`,
 * `error`, `resolver` and the image provider. Each of these is keyed by source, display flag,
 * colour and pixel size. Ink is judged by alpha above 128 in the pixel helpers. Because the cache
 * persists across tests, counter checks compare against the values read just before.
 */
#include "latex/FormulaKey.h"
#include "latex/LatexTypesetter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QQuickImageProvider>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace lumidex;

namespace {

// Default colour and size for the helpers; 40 px is large enough for the shape checks below to
// measure whole pixels.
const QColor ink(0x20, 0x21, 0x24);
constexpr int pixelSize = 40;

using Formula = LatexTypesetter::Formula;

// Leftmost and rightmost columns with ink in `row`, or {-1, -1}.
std::pair<int, int> inkSpan(const QImage& image, int row) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, row)) > 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// Rows whose ink lies within the columns [left, right).
int rowsWithInkBetween(const QImage& image, int left, int right) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// Longest run of consecutive columns in `row` with alpha above 128; any fainter pixel resets the
// run to 0. Alphas 200, 200, 0, 200 give 2.
int longestInkRun(const QImage& image, int row) {
    int longest = 0;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        run = qAlpha(image.pixel(x, row)) > 128 ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}

} // namespace

class TestLatexTypesetter : public QObject {
    Q_OBJECT

    std::unique_ptr<LatexTypesetter> typesetter;

    // Returns true only when a `prepared` signal carrying this call's ticket arrives; signals for
    // earlier tickets are skipped. It fails if a signal is emitted synchronously, or if 20 s pass
    // without any new signal.
    bool prepare(const QList<Formula>& formulas, const QColor& colour = ink, int size = pixelSize) {
        QSignalSpy spy(typesetter.get(), &LatexTypesetter::prepared);
        const quint64 ticket = typesetter->prepare(formulas, colour, size);
        // Nothing is reported from inside prepare(), even when all is cached.
        if (!spy.isEmpty())
            return false;
        while (spy.wait(20000)) {
            if (spy.last().first().toULongLong() == ticket)
                return true;
        }
        return false;
    }

    // Gives a null image unless the exact source, display, colour and size combination is cached.
    QImage image(const QString& source, bool display, const QColor& colour = ink,
                 int size = pixelSize) {
        const auto formula = typesetter->cached(source, display, colour, size);
        return formula ? formula->image : QImage();
    }

private slots:
    // The constructor must return within 200 ms and report no engine load time and no engine
    // thread yet.
    void initTestCase() {
        QElapsedTimer timer;
        timer.start();
        typesetter = std::make_unique<LatexTypesetter>();
        // The engine loads on first use, and not on this thread.
        QVERIFY(timer.elapsed() < 200);
        QCOMPARE(typesetter->engineLoadMs(), -1);
        QCOMPARE(typesetter->engineThread(), nullptr);
    }

    // Destroys the shared typesetter while the application object still exists.
    void cleanupTestCase() { typesetter.reset(); }

    // After the first `prepare`, the engine runs on its own thread, distinct from the test thread,
    // and has recorded a load time.
    void typesetsOnTheWorkerThread() {
        QVERIFY(prepare({{QStringLiteral("\\frac{1}{2}"), false}}));
        QVERIFY(typesetter->engineThread() != nullptr);
        QVERIFY(typesetter->engineThread() != QThread::currentThread());
        QVERIFY(typesetter->engineLoadMs() >= 0);
        QCOMPARE(typesetter->state(QStringLiteral("\\frac{1}{2}"), false, ink, pixelSize),
                 LatexTypesetter::State::Ready);
    }

    // Fractions, matrices, arrows, alignment, chemistry, non-Latin text and colour commands must
    // each typeset. The display flag varies between rows.
    void typesetsFormulas_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("display");
        QTest::newRow("fraction") << QStringLiteral("\\frac{a+b}{c}") << true;
        QTest::newRow("matrix") << QStringLiteral("\\begin{pmatrix}1&0\\\\0&1\\end{pmatrix}")
                                << true;
        QTest::newRow("long arrow") << QStringLiteral("A\\longrightarrow B") << false;
        QTest::newRow("aligned") << QStringLiteral("\\begin{aligned}a&=b\\\\c&=d\\end{aligned}")
                                 << true;
        QTest::newRow("chemistry") << QStringLiteral("\\ce{2H2 + O2 -> 2H2O}") << false;
        QTest::newRow("text") << QStringLiteral("\\text{面积} = \\pi r^2") << false;
        QTest::newRow("colour") << QStringLiteral("\\color{red}{x} + y") << false;
    }
    // Each result must exceed half the pixel size in both dimensions, have a baseline strictly
    // inside the image, and have more than 2 % inked pixels.
    void typesetsFormulas() {
        QFETCH(QString, source);
        QFETCH(bool, display);
        QVERIFY(prepare({{source, display}}));
        QCOMPARE(typesetter->state(source, display, ink, pixelSize), LatexTypesetter::State::Ready);
        const auto formula = typesetter->cached(source, display, ink, pixelSize);
        QVERIFY(formula);
        QVERIFY(formula->image.width() > pixelSize / 2);
        QVERIFY(formula->image.height() > pixelSize / 2);
        QVERIFY(formula->baseline > 0 && formula->baseline < formula->image.height());
        const QImage image = formula->image;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        }
        QVERIFY2(inked > image.width() * image.height() / 50, qPrintable(QString::number(inked)));
    }

    // QSvgRenderer loses everything after a nested <svg>, which MathJax uses for every
    // stretched glyph; and without clipping a stretched glyph pokes out of its place.
    void stretchedDelimitersAreWhole() {
        // Eight stacked entries force both parentheses to be stretched far beyond a single glyph.
        const QString source = QStringLiteral(
            "\\left(\\begin{matrix}a\\\\b\\\\c\\\\d\\\\e\\\\f\\\\g\\\\h\\end{matrix}\\right)");
        QVERIFY(prepare({{source, true}}));
        const QImage paren = image(source, true);
        QVERIFY(!paren.isNull());
        const int w = paren.width();
        const int h = paren.height();
        // Both delimiters (the outer third each) run the full height, and the entries
        // between them are drawn.
        QVERIFY(rowsWithInkBetween(paren, 0, w / 3) > h * 95 / 100);
        QVERIFY(rowsWithInkBetween(paren, w - w / 3, w) > h * 95 / 100);
        QVERIFY(rowsWithInkBetween(paren, w * 2 / 5, w * 3 / 5) > h / 4);
        // The left parenthesis bends right towards its ends: no straight extender beyond.
        const int middle = inkSpan(paren, h / 2).first;
        for (const int row : {h / 20, h / 14, h - h / 14, h - h / 20})
            QVERIFY2(inkSpan(paren, row).first > middle + 2,
                     qPrintable(QStringLiteral("row %1: %2 vs %3")
                                    .arg(row)
                                    .arg(inkSpan(paren, row).first)
                                    .arg(middle)));
    }

    // A long label stretches the arrow, whose shaft must be one unbroken run of ink across more
    // than 90 % of the image width in some row.
    void longArrowsAreWhole() {
        const QString source = QStringLiteral("\\xrightarrow{\\text{a long label}}");
        QVERIFY(prepare({{source, false}}));
        const QImage arrow = image(source, false);
        QVERIFY(!arrow.isNull());
        int shaft = 0;
        for (int y = 0; y < arrow.height(); ++y)
            shaft = qMax(shaft, longestInkRun(arrow, y));
        QVERIFY2(shaft > arrow.width() * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(shaft).arg(arrow.width())));
    }

    // The display form of a sum with limits must be taller than the inline form.
    void displayStyleIsLargerThanInline() {
        const QString source = QStringLiteral("\\sum_{i=1}^{n} \\frac{1}{i}");
        QVERIFY(prepare({{source, true}, {source, false}}));
        const auto display = typesetter->cached(source, true, ink, pixelSize);
        const auto inlined = typesetter->cached(source, false, ink, pixelSize);
        QVERIFY(display && inlined);
        QVERIFY(display->image.height() > inlined->image.height());
        // Display images carry no padding: the baseline lies inside the maths, with the
        // limits below it.
        QVERIFY(display->baseline < display->image.height() - pixelSize / 4);
    }

    // For each formula, the rows above the baseline must exceed those below by half the font's
    // x-height, within 0.5 px. With an x-height of 20, a formula needs 10 more rows above than
    // below.
    void inlineImagesArePaddedAroundTheBaseline() {
        // Qt puts an align="middle" image's middle half an x-height above the baseline.
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixelSize);
        const qreal middleOffset = QFontMetrics(font).xHeight() / 2.0;
        for (const QString& source : {QStringLiteral("x"), QStringLiteral("\\frac{a}{b}"),
                                      QStringLiteral("y_{j}"), QStringLiteral("\\int_0^1")}) {
            QVERIFY(prepare({{source, false}}));
            const auto formula = typesetter->cached(source, false, ink, pixelSize);
            QVERIFY(formula);
            const int above = formula->baseline;
            const int below = formula->image.height() - formula->baseline;
            QVERIFY2(
                qAbs(above - below - middleOffset) <= 0.5,
                qPrintable(
                    QStringLiteral("%1: %2 above, %3 below").arg(source).arg(above).arg(below)));
        }
    }

    // Each row is malformed in a different way; every one must end as a reported failure rather
    // than an image.
    void failuresAreReported_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing brace") << QStringLiteral("\\frac{1}{");
        QTest::newRow("undefined macro") << QStringLiteral("\\notamacro x");
        QTest::newRow("extra brace") << QStringLiteral("a}");
        QTest::newRow("missing script") << QStringLiteral("x^");
        QTest::newRow("unclosed environment") << QStringLiteral("\\begin{matrix}a");
        QTest::newRow("misplaced ampersand") << QStringLiteral("a & b");
        QTest::newRow("unknown environment") << QStringLiteral("\\begin{nosuch}x\\end{nosuch}");
    }
    // A failed formula has `Failed` state, no cached image and no HTML, and carries a non-empty
    // error message.
    void failuresAreReported() {
        QFETCH(QString, source);
        QVERIFY(prepare({{source, false}}));
        QCOMPARE(typesetter->state(source, false, ink, pixelSize), LatexTypesetter::State::Failed);
        QVERIFY(!typesetter->cached(source, false, ink, pixelSize));
        QVERIFY(!typesetter->imageHtml(source, false, ink, pixelSize));
        QVERIFY(!typesetter->error(source, false, ink, pixelSize).isEmpty());
    }

    // The middle formula fails, yet the two formulas around it in the same batch are still
    // typeset.
    void aFailureDoesNotSpoilTheBatch() {
        const QList<Formula> batch = {{QStringLiteral("a_1"), false},
                                      {QStringLiteral("\\frac{"), false},
                                      {QStringLiteral("a_2"), false}};
        QVERIFY(prepare(batch));
        QCOMPARE(typesetter->state(QStringLiteral("a_1"), false, ink, pixelSize),
                 LatexTypesetter::State::Ready);
        QCOMPARE(typesetter->state(QStringLiteral("\\frac{"), false, ink, pixelSize),
                 LatexTypesetter::State::Failed);
        QCOMPARE(typesetter->state(QStringLiteral("a_2"), false, ink, pixelSize),
                 LatexTypesetter::State::Ready);
    }

    // A result must depend on the formula alone, not on what was typeset before it.
    void definitionsDoNotLeakIntoLaterFormulas() {
        // The first formula defines `\RR` and succeeds. `\RR` on its own, prepared later, must
        // fail.
        QVERIFY(prepare({{QStringLiteral("\\newcommand{\\RR}{\\mathbb{R}} x \\in \\RR"), false}}));
        QCOMPARE(typesetter->state(QStringLiteral("\\newcommand{\\RR}{\\mathbb{R}} x \\in \\RR"),
                                   false, ink, pixelSize),
                 LatexTypesetter::State::Ready);
        QVERIFY(prepare({{QStringLiteral("\\RR"), false}}));
        QCOMPARE(typesetter->state(QStringLiteral("\\RR"), false, ink, pixelSize),
                 LatexTypesetter::State::Failed);
    }

    // A formula never prepared is `Unknown`. Changing the size by one, the colour, or the display
    // flag is also a different key, so it stays `Unknown`.
    void unknownFormulasAreNotReady() {
        QCOMPARE(typesetter->state(QStringLiteral("never asked"), false, ink, pixelSize),
                 LatexTypesetter::State::Unknown);
        QVERIFY(!typesetter->imageHtml(QStringLiteral("never asked"), false, ink, pixelSize));
        // Typeset for one size or colour is not typeset for another.
        QVERIFY(prepare({{QStringLiteral("q"), false}}));
        QCOMPARE(typesetter->state(QStringLiteral("q"), false, ink, pixelSize + 1),
                 LatexTypesetter::State::Unknown);
        QCOMPARE(typesetter->state(QStringLiteral("q"), false, Qt::red, pixelSize),
                 LatexTypesetter::State::Unknown);
        QCOMPARE(typesetter->state(QStringLiteral("q"), true, ink, pixelSize),
                 LatexTypesetter::State::Unknown);
    }

    // Preparing the same two keys again changes neither counter. A new colour and then a doubled
    // size each redraw both formulas, so renders go up by 4 while typesets stay the same. At
    // double size, the width is within 2 px of twice the original.
    void cachedFormulasAreNotTypesetAgain() {
        const QList<Formula> formulas = {{QStringLiteral("e^{i\\pi}+1=0"), false},
                                         {QStringLiteral("\\sqrt{2}"), true}};
        QVERIFY(prepare(formulas));
        const int typeset = typesetter->typesetCount();
        const int rendered = typesetter->renderCount();
        QVERIFY(prepare(formulas));
        QCOMPARE(typesetter->typesetCount(), typeset);
        QCOMPARE(typesetter->renderCount(), rendered);

        // A new colour or size redraws MathJax's output without running MathJax again.
        QVERIFY(prepare(formulas, Qt::blue));
        QVERIFY(prepare(formulas, ink, pixelSize * 2));
        QCOMPARE(typesetter->typesetCount(), typeset);
        QCOMPARE(typesetter->renderCount(), rendered + 4);
        const QImage big = image(QStringLiteral("\\sqrt{2}"), true, ink, pixelSize * 2);
        const QImage small = image(QStringLiteral("\\sqrt{2}"), true);
        QVERIFY(qAbs(big.width() - 2 * small.width()) <= 2);
    }

    // Colour alpha 128 must survive as an overall fade. The most opaque pixel must have alpha 128
    // ± 1 and RGB close to (200, 0, 0), within 3 per channel.
    void imagesHaveTheRequestedColour() {
        const QColor translucentRed(200, 0, 0, 128);
        QVERIFY(prepare({{QStringLiteral("\\blacksquare"), false}}, translucentRed));
        const QImage square = image(QStringLiteral("\\blacksquare"), false, translucentRed);
        QVERIFY(!square.isNull());
        QColor strongest(Qt::transparent);
        for (int y = 0; y < square.height(); ++y) {
            for (int x = 0; x < square.width(); ++x) {
                if (square.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = square.pixelColor(x, y);
            }
        }
        // Where fills and outlines overlap too: the whole formula is faded at once.
        QVERIFY2(qAbs(strongest.alpha() - 128) <= 1, qPrintable(strongest.name(QColor::HexArgb)));
        QVERIFY2(qAbs(strongest.red() - 200) <= 3 && strongest.green() <= 3 &&
                     strongest.blue() <= 3,
                 qPrintable(strongest.name(QColor::HexArgb)));
    }

    // The HTML is an `<img>` with a provider URL, a width and a height equal to the cached
    // image's. Only inline images carry `align="middle"`, and only display ones are wrapped in a
    // centred table. The id parses back to a key equal to source, display flag, `ink.rgba()` and
    // size.
    void imageHtmlPointsAtTheProvider() {
        const QString source = QStringLiteral("\\alpha^2");
        QVERIFY(prepare({{source, false}, {source, true}}));
        for (const bool display : {false, true}) {
            const auto html = typesetter->imageHtml(source, display, ink, pixelSize);
            QVERIFY(html);
            const auto formula = typesetter->cached(source, display, ink, pixelSize);
            const QRegularExpression img(
                QStringLiteral("<img src=\"image://latex/([^\"]+)\" width=\"(\\d+)\" "
                               "height=\"(\\d+)\"( align=\"middle\")?>"));
            const auto match = img.match(*html);
            QVERIFY2(match.hasMatch(), qPrintable(*html));
            const auto key = parseFormulaImageId(match.captured(1));
            QVERIFY(key);
            QVERIFY(*key == (FormulaKey{source, display, ink.rgba(), pixelSize}));
            QCOMPARE(match.captured(2).toInt(), formula->image.width());
            QCOMPARE(match.captured(3).toInt(), formula->image.height());
            QCOMPARE(match.hasCaptured(4), !display);
            QCOMPARE(html->startsWith(QStringLiteral("<table align=\"center\"")), display);
        }
        // The resolver is the same function, bound to one colour and size.
        const FormulaResolver resolve = typesetter->resolver(ink, pixelSize);
        QCOMPARE(resolve(source, false), typesetter->imageHtml(source, false, ink, pixelSize));
        QVERIFY(!resolve(QStringLiteral("\\frac{"), false));
    }

    // The requested 7×7 size is ignored, and the cached image is served at its own size. Ids that
    // are unprepared, failed or unparsable give a null image and an empty size. A request never
    // starts typesetting, so `\gamma` stays `Unknown`.
    void providerServesFinishedImagesOnly() {
        const QString source = QStringLiteral("\\beta");
        QVERIFY(prepare({{source, false}}));
        std::unique_ptr<QQuickImageProvider> provider(typesetter->createImageProvider());
        QCOMPARE(provider->imageType(), QQuickImageProvider::Image);
        QSize size;
        const QImage served = provider->requestImage(
            formulaImageId({source, false, ink.rgba(), pixelSize}), &size, QSize(7, 7));
        QCOMPARE(served, image(source, false));
        QCOMPARE(size, served.size());

        for (const QString& id :
             {formulaImageId({QStringLiteral("\\gamma"), false, ink.rgba(), pixelSize}),
              formulaImageId({QStringLiteral("\\frac{"), false, ink.rgba(), pixelSize}),
              QStringLiteral("garbage")}) {
            size = QSize(1, 1);
            QVERIFY(provider->requestImage(id, &size, QSize()).isNull());
            QVERIFY(size.isEmpty());
        }
        QCOMPARE(typesetter->state(QStringLiteral("\\gamma"), false, ink, pixelSize),
                 LatexTypesetter::State::Unknown);
    }

    // Three calls queued at once, the second repeating the first's key. Tickets increase, and the
    // signals arrive in call order, first through third.
    void ticketsCompleteInOrder() {
        QSignalSpy spy(typesetter.get(), &LatexTypesetter::prepared);
        const quint64 first =
            typesetter->prepare({{QStringLiteral("\\zeta_1"), false}}, ink, pixelSize);
        const quint64 second =
            typesetter->prepare({{QStringLiteral("\\zeta_1"), false}}, ink, pixelSize);
        const quint64 third =
            typesetter->prepare({{QStringLiteral("\\zeta_2"), true}}, ink, pixelSize);
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 20000);
        QVERIFY(first < second && second < third);
        QCOMPARE(spy.at(0).first().toULongLong(), first);
        QCOMPARE(spy.at(2).first().toULongLong(), third);
        QCOMPARE(typesetter->state(QStringLiteral("\\zeta_2"), true, ink, pixelSize),
                 LatexTypesetter::State::Ready);
    }

    // Queues 500 distinct formulas and waits until at least one has been typeset. Destroying the
    // typesetter mid-batch must then take under 2 s.
    void destroyingWhileBusyStopsPromptly() {
        auto busy = std::make_unique<LatexTypesetter>();
        QList<Formula> many;
        for (int i = 0; i < 500; ++i)
            many.append({QStringLiteral("x^{%1}+\\frac{%1}{y}").arg(i), false});
        busy->prepare(many, ink, pixelSize);
        QTRY_VERIFY_WITH_TIMEOUT(busy->typesetCount() > 0, 20000);
        QElapsedTimer timer;
        timer.start();
        busy.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_MAIN(TestLatexTypesetter)
#include "tst_latex_typesetter.moc"
