/*
 * Tests how RenderedText maps between displayed and source offsets and how actualTextOf copies the
 * source behind a displayed range. Reading mode typesets formulas with the fake typesetter.
 * Editing mode has no selection, so every marker is hidden and every formula typeset. The last
 * test checks that reading mode without typesetting keeps each displayed offset at its source
 * offset, for random sources and carets.
 */
#include "support/FakeTypesetters.h"

#include "core/markup/TextCompiler.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace lumidex;

namespace {

// Reading mode with formulas typeset by the fake typesetter and no selection set.
RenderedText readingWithFormulas(const QString& source) {
    RichTextOptions options;
    options.renderLatex = true;
    options.typeset = test::fakeTypesetter();
    return TextCompiler(source).buildRichText(options);
}

// Editing mode with no caret, so every marker is hidden and every formula is typeset.
RenderedText editingAwayFromEverything(const QString& source) {
    return TextCompiler(source).buildEditableText(std::nullopt, test::fakeTypesetter());
}

} // namespace

class TestRenderedTextMapping : public QObject {
    Q_OBJECT

private slots:
    void copiesActualText_data();
    void copiesActualText();
    void mapsOffsets_data();
    void mapsOffsets();
    void readingKeepsSourceOffsets();
};

void TestRenderedTextMapping::copiesActualText_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");

    // The formula shrinks from five source units to one displayed unit, so the 15-unit source
    // displays as 11.
    QTest::newRow("reading: all") << false << "x **a** $$y$$ z" << 0 << 11 << "x **a** $$y$$ z";
    QTest::newRow("reading: inside bold") << false << "x **a** y" << 4 << 5 << "a";
    // Outside formulas, reading mode keeps displayed offsets equal to source offsets, so 3..5
    // copies source 3..5, half of the opening marker.
    QTest::newRow("reading: half a marker") << false << "x **a** y" << 3 << 5 << "*a";
    QTest::newRow("reading: list bullet") << false << "* item" << 0 << 3 << "* i";
    // Touching any part of a typeset formula copies its whole source: displayed 1..3 covers the
    // space and the U+FFFC unit.
    QTest::newRow("reading: formula touched") << false << "x $$y$$ z" << 1 << 3 << " $$y$$";
    QTest::newRow("reading: after a formula") << false << "x $$y$$ z" << 3 << 5 << " z";
    // A failed formula displays differently from its source, and a range inside it copies the
    // whole "$$\bad$$".
    QTest::newRow("reading: failed formula") << false << "$$\\bad$$" << 1 << 2 << "$$\\bad$$";
    QTest::newRow("reading: empty range") << false << "abc" << 2 << 2 << "";
    // Editing displays "x a y" with hidden markers at 2 and 3. Range 0..5 includes them, 2..3
    // leaves out those at its ends, and "**a**" keeps both because they sit at the text's ends.
    QTest::newRow("editing: hidden markers inside the range")
        << true << "x **a** y" << 0 << 5 << "x **a** y";
    QTest::newRow("editing: hidden markers at the range's ends")
        << true << "x **a** y" << 2 << 3 << "a";
    QTest::newRow("editing: hidden markers at the text's ends")
        << true << "**a**" << 0 << 1 << "**a**";
    QTest::newRow("editing: list marker") << true << "* item" << 0 << 3 << "* i";
}

void TestRenderedTextMapping::copiesActualText() {
    QFETCH(bool, editing);
    QFETCH(QString, source);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, copied);

    const RenderedText text =
        editing ? editingAwayFromEverything(source) : readingWithFormulas(source);
    QCOMPARE(text.actualTextOf(from, to), copied);
}

void TestRenderedTextMapping::mapsOffsets_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("sourceOfDisplayed"); // for displayed 0..length
    QTest::addColumn<QList<int>>("displayedOfSource"); // for source 0..length

    // "a \ufffc b": the formula is one displayed unit for five source units.
    QTest::newRow("reading: typeset formula")
        << false << "a $$x$$ b" << QList<int>{0, 1, 2, 7, 8, 9}
        << QList<int>{0, 1, 2, 2, 2, 2, 2, 3, 4, 5};
    // "x a y": hidden markers sit at displayed 2 and 3.
    QTest::newRow("editing: hidden markers") << true << "x **a** y" << QList<int>{0, 1, 2, 5, 8, 9}
                                             << QList<int>{0, 1, 2, 2, 2, 3, 3, 3, 4, 5};
}

void TestRenderedTextMapping::mapsOffsets() {
    QFETCH(bool, editing);
    QFETCH(QString, source);
    QFETCH(QList<int>, sourceOfDisplayed);
    QFETCH(QList<int>, displayedOfSource);

    const RenderedText text =
        editing ? editingAwayFromEverything(source) : readingWithFormulas(source);
    // There is one expected entry for each offset from 0 to the length inclusive.
    QCOMPARE(text.displayedLength() + 1, sourceOfDisplayed.size());
    QList<int> actualSourceOffsets;
    // For "x **a** y", displayed 3 maps back to source 5, after "a". Source offsets 2..4 map to
    // displayed 2 and 5..7 to displayed 3, so an offset inside a hidden marker collapses to the
    // marker's displayed position.
    for (int offset = 0; offset <= text.displayedLength(); ++offset)
        actualSourceOffsets << text.sourceOffset(offset);
    QCOMPARE(actualSourceOffsets, sourceOfDisplayed);
    QList<int> actualDisplayedOffsets;
    for (int offset = 0; offset <= source.size(); ++offset)
        actualDisplayedOffsets << text.displayedOffset(offset);
    QCOMPARE(actualDisplayedOffsets, displayedOfSource);
}

void TestRenderedTextMapping::readingKeepsSourceOffsets() {
    // Without typeset formulas every displayed unit stands at its source offset,
    // whatever the markup and the selection.
    const QStringList pieces = {"*",  "**",   "***", " ",  "[[",   "]]", "$$",
                                "\n", "\n* ", "a",   "xy", u8"中", "\t"};
    // A fixed seed, so failures can be reproduced.
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QString source;
        const int count = int(random.bounded(20));
        for (int i = 0; i < count; ++i)
            source += pieces[int(random.bounded(qsizetype(pieces.size())))];
        RichTextOptions options;
        // The caret ranges from -1 to the source length, so it can lie before the text or at its
        // end.
        const int caret = int(random.bounded(int(source.size()) + 2)) - 1;
        options.selection = {caret, caret};
        const RenderedText text = TextCompiler(source).buildRichText(options);
        QCOMPARE(text.displayedLength(), source.size());
        for (int offset = 0; offset <= source.size(); ++offset) {
            QCOMPARE(text.sourceOffset(offset), offset);
            QCOMPARE(text.displayedOffset(offset), offset);
        }
        const int from = int(random.bounded(int(source.size()) + 1));
        // from lies in 0..size and to in from..size, so the range is never reversed and may be
        // empty.
        const int to = from + int(random.bounded(int(source.size()) - from + 1));
        QCOMPARE(text.actualTextOf(from, to), source.mid(from, to - from));
    }
}

QTEST_GUILESS_MAIN(TestRenderedTextMapping)
#include "tst_RenderedTextMapping.moc"
