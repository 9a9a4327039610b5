/*
 * Tests prepareMathSvg, which takes an SVG formula string and a colour and returns a MathSvg whose
 * document QSvgRenderer can draw, along with the padding and image-id helpers used for formula
 * images. Each SVG test builds its input from the shared head and tail and runs prepareMathSvg. It
 * then reparses the output with parse() into a flat element list, whose parent indices let a test
 * check nesting. elements() filters that list by tag and keeps document order, so index 0 is
 * always the first element with that tag in the output. The padding and id tests call their
 * functions directly through data-driven rows.
 */
#include "latex/FormulaImage.h"
#include "latex/FormulaKey.h"
#include "latex/MathSvg.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace lumidex;

namespace {

// Root whose viewBox is 1000 by 1000 units with its top 750 above the baseline, sized in ex and
// styled, wrapping a y-flipped group painted in currentColor.
const QString head = QStringLiteral(
    R"svg(<svg style="vertical-align: -0.5ex;" xmlns="http://www.w3.org/2000/svg" width="2ex" height="3ex" viewBox="0 -750 1000 1000">)svg"
    R"svg(<g stroke="currentColor" fill="currentColor" stroke-width="0" transform="scale(1,-1)">)svg");
// Closes the group and root that head opens, so head + tail alone is an empty but well-formed
// formula.
const QString tail = QStringLiteral("</g></svg>");

// One parsed element, holding its tag, its attributes and the index in the parse() list of its
// enclosing element, or -1 for the root.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    int parent = -1;

    QString attribute(const QString& key) const { return attributes.value(key).toString(); }
    bool hasAttribute(const QString& key) const { return attributes.hasAttribute(key); }
};

// Every element in document order; empty when the document is not well-formed.
QList<Element> parse(const MathSvg& svg) {
    QList<Element> all;
    // Stack of indices of elements not yet closed; its top is the parent of the next start tag,
    // and each end tag pops it.
    QList<int> open;
    QXmlStreamReader reader(svg.document);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            all.append(
                {reader.name().toString(), reader.attributes(), open.isEmpty() ? -1 : open.last()});
            open.append(int(all.size() - 1));
        } else if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
        }
    }
    return reader.hasError() ? QList<Element>() : all;
}

// Keeps document order, so [0] is the first element with that tag and later indices follow the
// source sequence.
QList<Element> elements(const QList<Element>& all, const QString& name) {
    QList<Element> found;
    for (const Element& element : all) {
        if (element.name == name)
            found.append(element);
    }
    return found;
}

} // namespace

class TestMathSvg : public QObject {
    Q_OBJECT
private slots:
    // head's viewBox is 1000 wide and 1000 tall with its top at -750. The expected values match
    // 1000 units per em: ascent 750 gives 0.75, and descent is the remaining 250, which gives
    // 0.25.
    void metricsComeFromTheViewBox() {
        const auto svg = prepareMathSvg(head + tail, Qt::black);
        QVERIFY(svg);
        QCOMPARE(svg->widthEm(), 1.0);
        QCOMPARE(svg->heightEm(), 1.0);
        QCOMPARE(svg->ascentEm(), 0.75);
        QCOMPARE(svg->descentEm(), 0.25);
        const auto all = parse(*svg);
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.first().name, QStringLiteral("svg"));
        // Sizes in ex would be read by QSvgRenderer as garbage; the viewBox is the size.
        QVERIFY(!all.first().hasAttribute(QStringLiteral("width")));
        QVERIFY(!all.first().hasAttribute(QStringLiteral("style")));
    }

    // Each row breaks one requirement: parsable XML, an svg root, a viewBox, a non-zero viewBox
    // width (the third number), and a closed document, since the truncated row leaves a path open.
    void rejectsWhatIsNoFormula_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("not xml") << QStringLiteral("Missing close brace");
        QTest::newRow("no svg root") << QStringLiteral("<g viewBox=\"0 0 1 1\"/>");
        QTest::newRow("no viewBox")
            << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        QTest::newRow("empty viewBox") << QStringLiteral("<svg viewBox=\"0 0 0 10\"/>");
        QTest::newRow("truncated") << QString(head + "<path d=\"M0 0\">");
    }
    void rejectsWhatIsNoFormula() {
        QFETCH(QString, input);
        QVERIFY(!prepareMathSvg(input, Qt::black));
    }

    void currentColourBecomesTheThemeColour() {
        const auto svg = prepareMathSvg(
            head + R"svg(<path d="M0 0L1 1" style="stroke: currentColor"/>)svg" + tail,
            QColor(0x12, 0x34, 0x56));
        QVERIFY(svg);
        // Replacement must reach every occurrence, including the one inside the path's style
        // attribute, and not just the outer group's fill and stroke.
        QVERIFY(!svg->document.contains("currentColor"));
        const auto root = parse(*svg);
        // The first group is the one head opened, whose fill and stroke were currentColor; 0x12,
        // 0x34, 0x56 prints as #123456.
        const Element group = elements(root, QStringLiteral("g")).first();
        QCOMPARE(group.attribute(QStringLiteral("fill")), QStringLiteral("#123456"));
        QCOMPARE(group.attribute(QStringLiteral("stroke")), QStringLiteral("#123456"));
        QCOMPARE(elements(root, QStringLiteral("path")).first().attribute(QStringLiteral("style")),
                 QStringLiteral("stroke: #123456"));
    }

    void styleSheetRulesBecomeAttributes() {
        // One element for each rule: a path with data-c, a path without it, a solid line, a dashed
        // line, a dotted frame, and an merror node holding a background rect and an empty message
        // group.
        const QString body = QStringLiteral(
            R"svg(<path data-c="31" d="M0 0L1 1"/>)svg"
            R"svg(<path d="M0 0L1 1"/>)svg"
            R"svg(<line data-line="v" class="mjx-solid" x1="0" y1="0" x2="0" y2="9"/>)svg"
            R"svg(<line data-line="h" class="mjx-dashed" stroke-thickness="30" x1="0" y1="0" x2="9" y2="0"/>)svg"
            R"svg(<rect data-frame="true" class="mjx-dotted" width="9" height="9"/>)svg"
            R"svg(<g data-mml-node="merror"><rect data-background="true" width="9" height="9"/><g/></g>)svg");
        const auto svg = prepareMathSvg(head + body + tail, Qt::black);
        QVERIFY(svg);
        const auto root = parse(*svg);
        const auto paths = elements(root, QStringLiteral("path"));
        // Only the path carrying data-c gains a stroke width, as a glyph.
        QCOMPARE(paths[0].attribute(QStringLiteral("stroke-width")), QStringLiteral("3"));
        QVERIFY(!paths[1].hasAttribute(QStringLiteral("stroke-width"))); // not a glyph

        const auto lines = elements(root, QStringLiteral("line"));
        // A solid line gets width 70 and no dashes. The dashed line's stroke-thickness 30 becomes
        // its stroke-width and is removed, and it gets dashes of 140.
        QCOMPARE(lines[0].attribute(QStringLiteral("stroke-width")), QStringLiteral("70"));
        QCOMPARE(lines[0].attribute(QStringLiteral("fill")), QStringLiteral("none"));
        QVERIFY(!lines[0].hasAttribute(QStringLiteral("stroke-dasharray")));
        QCOMPARE(lines[1].attribute(QStringLiteral("stroke-width")), QStringLiteral("30"));
        QCOMPARE(lines[1].attribute(QStringLiteral("stroke-dasharray")), QStringLiteral("140"));
        QVERIFY(!lines[1].hasAttribute(QStringLiteral("stroke-thickness")));

        const auto rects = elements(root, QStringLiteral("rect"));
        // The dotted frame uses zero-length dashes 140 apart with round caps, which SVG draws as
        // dots.
        QCOMPARE(rects[0].attribute(QStringLiteral("stroke-dasharray")), QStringLiteral("0,140"));
        QCOMPARE(rects[0].attribute(QStringLiteral("stroke-linecap")), QStringLiteral("round"));
        // The background rect inside merror is filled yellow.
        QCOMPARE(rects[1].attribute(QStringLiteral("fill")), QStringLiteral("yellow"));
        // The error message's group, a child of the merror node.
        const Element errorText = root.last();
        QCOMPARE(errorText.name, QStringLiteral("g"));
        QCOMPARE(root[errorText.parent].attribute(QStringLiteral("data-mml-node")),
                 QStringLiteral("merror"));
        QCOMPARE(errorText.attribute(QStringLiteral("fill")), QStringLiteral("red"));
        QCOMPARE(errorText.attribute(QStringLiteral("stroke")), QStringLiteral("red"));
    }

    // QSvgRenderer stops drawing at a nested <svg>; MathJax uses them to clip stretched
    // glyphs, so each becomes a group, and its glyph is fitted to where it was clipped.
    void nestedViewportsBecomeGroups() {
        // Three nested viewports sit between two glyphs. The first clips a vertical extender, the
        // second a horizontal one, and the third holds a rect, with a size of 100 over a viewBox
        // of 50.
        const QString body = QStringLiteral(
            R"svg(<path data-c="239B" d="M0 0L1 1" transform="translate(0,2396)"/>)svg"
            R"svg(<svg width="875" height="3182" y="-1341" x="10" viewBox="0 718.5 875 3182">)svg"
            R"svg(<path data-c="239C" d="M0 -1000L100 -1000L100 1000L0 1000Z" transform="scale(1,7.698)"/></svg>)svg"
            R"svg(<svg width="600" height="800" x="100" y="-200" viewBox="200 -200 600 800">)svg"
            R"svg(<path data-c="2212" d="M84 237T84 250T98 270H694V230H98Z" transform="scale(1.5,1)"/></svg>)svg"
            R"svg(<svg width="100" height="100" viewBox="0 0 50 50"><rect width="1" height="1"/></svg>)svg"
            R"svg(<path data-c="2192" d="M0 0L1 1"/>)svg");
        const auto svg = prepareMathSvg(head + body + tail, Qt::black);
        QVERIFY(svg);
        const auto root = parse(*svg);
        QCOMPARE(elements(root, QStringLiteral("svg")).size(), 1);  // only the root itself
        QCOMPARE(elements(root, QStringLiteral("path")).size(), 4); // nothing after them lost
        QCOMPARE(elements(root, QStringLiteral("rect")).size(), 1);

        const auto groups = elements(root, QStringLiteral("g"));
        // Head's group plus one group for each nested svg. In the first, sx = 875/875 and sy =
        // 3182/3182 are both 1, so translate is (10 - 0, -1341 - 718.5) = (10, -2059.5).
        QCOMPARE(groups.size(), 4);
        // translate(x - viewBox.x * sx, y - viewBox.y * sy) scale(sx, sy)
        QCOMPARE(groups[1].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(10,-2059.5) scale(1,1)"));
        // sx = 600/600 and sy = 800/800 are 1, so translate is (100 - 200, -200 - (-200)) = (-100,
        // 0).
        QCOMPARE(groups[2].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(-100,0) scale(1,1)"));
        // Missing x and y count as 0, and 100/50 gives a scale of 2 on both axes.
        QCOMPARE(groups[3].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(0,0) scale(2,2)"));

        // Vertical extender: ink y -1000..1000 onto the viewBox's 718.5..3900.5.
        const auto paths = elements(root, QStringLiteral("path"));
        // Vertical: sy = 3182/2000 = 1.591, and 718.5 - (-1000 × 1.591) = 2309.5. Horizontal,
        // checked next: sx = 600/610 ≈ 0.984, and 200 - 84 × 0.98361 ≈ 117.377. In both cases the
        // path's own scale is replaced, not combined.
        QCOMPARE(paths[1].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(0,2309.5) scale(1,1.591)"));
        // Horizontal extender: ink x 84..694 onto 200..800, side bearings dropped.
        QCOMPARE(paths[2].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(117.377,0) scale(0.984,1)"));
        // Glyphs outside nested viewports keep their transforms.
        QCOMPARE(paths[0].attribute(QStringLiteral("transform")),
                 QStringLiteral("translate(0,2396)"));
    }

    void extendersWithRelativePathsAreLeftAlone() {
        const QString body =
            QStringLiteral(R"svg(<svg width="10" height="100" viewBox="0 0 10 100">)svg"
                           R"svg(<path d="m0 0l1 1" transform="scale(1,3)"/></svg>)svg");
        // A path drawn with lowercase, relative commands keeps its original transform instead of
        // being fitted to its viewport.
        const auto svg = prepareMathSvg(head + body + tail, Qt::black);
        QVERIFY(svg);
        QCOMPARE(elements(parse(*svg), QStringLiteral("path"))
                     .first()
                     .attribute(QStringLiteral("transform")),
                 QStringLiteral("scale(1,3)"));
    }

    // Each row holds the ascent and descent in pixels, the offset that above minus below must
    // reach, and the expected padding. Traces: 20 - (8 + 8) = 4, (8 + 2) - 6 = 4, 10 - 6 = 4, and
    // (0 + 4) - 0 = 4. At most one side is padded in every row.
    void middleAlignmentPadding_data() {
        QTest::addColumn<int>("ascent");
        QTest::addColumn<int>("descent");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("tall fraction pads below") << 20 << 8 << 4.0 << 0 << 8;
        QTest::newRow("deep letter pads above") << 8 << 6 << 4.0 << 2 << 0;
        QTest::newRow("already centred") << 10 << 6 << 4.0 << 0 << 0;
        QTest::newRow("no height") << 0 << 0 << 4.0 << 4 << 0;
        // 10 - (2 + 5) = 3 lies within 0.5 of 3.5, and so would bottom 4; the row pins the result
        // to 5.
        QTest::newRow("half pixel offset") << 10 << 2 << 3.5 << 0 << 5;
    }
    void middleAlignmentPadding() {
        QFETCH(int, ascent);
        QFETCH(int, descent);
        QFETCH(qreal, offset);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const FormulaPadding padding = middleAlignedPadding(ascent, descent, offset);
        QCOMPARE(padding.top, top);
        QCOMPARE(padding.bottom, bottom);
        // What Qt then puts above the text baseline minus what it puts below.
        const int above = padding.top + ascent;
        const int below = descent + padding.bottom;
        // Padding is in whole pixels, so a half-pixel offset can only be met to within 0.5.
        QVERIFY(qAbs(above - below - offset) <= 0.5);
    }

    void imageIdsRoundTrip_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("display");
        QTest::newRow("fraction") << QStringLiteral("\\frac{1}{2}") << false;
        QTest::newRow("url characters") << QStringLiteral("a/b?c#d&e%20 \"<>'") << true;
        QTest::newRow("non-latin") << QStringLiteral("\\text{面积} = πr^2 🙂") << false;
        QTest::newRow("empty") << QString() << true;
    }
    void imageIdsRoundTrip() {
        QFETCH(QString, source);
        QFETCH(bool, display);
        // The non-default colour and size of 17 make the round trip carry every field. The regex
        // below holds the id to a URL-path alphabet even for sources full of '/', '?', '%', quotes
        // and non-Latin text.
        const FormulaKey key{source, display, qRgba(1, 2, 3, 4), 17};
        const QString id = formulaImageId(key);
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_/-]+$")).match(id).hasMatch(),
                 qPrintable(id));
        const auto parsed = parseFormulaImageId(id);
        QVERIFY(parsed);
        QVERIFY(*parsed == key);
    }

    // Each row spoils one part of an id made of four slash-separated parts: a style, eight hex
    // digits of colour, a positive size and the encoded source.
    void malformedImageIdsAreRejected_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("too few parts") << QStringLiteral("i/ff000000/16");
        QTest::newRow("too many parts") << QStringLiteral("i/ff000000/16/YQ/x");
        QTest::newRow("bad style") << QStringLiteral("x/ff000000/16/YQ");
        QTest::newRow("bad colour") << QStringLiteral("i/ff00000g/16/YQ");
        QTest::newRow("short colour") << QStringLiteral("i/ff0000/16/YQ");
        QTest::newRow("zero size") << QStringLiteral("i/ff000000/0/YQ");
        QTest::newRow("bad size") << QStringLiteral("i/ff000000/x/YQ");
        QTest::newRow("bad base64") << QStringLiteral("i/ff000000/16/Y*Q");
    }
    void malformedImageIdsAreRejected() {
        QFETCH(QString, id);
        QVERIFY(!parseFormulaImageId(id));
    }
};

QTEST_GUILESS_MAIN(TestMathSvg)
#include "tst_math_svg.moc"
