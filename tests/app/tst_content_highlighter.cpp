// Live markup in the content field: a real QML TextArea formatted by
// ContentHighlighter, measured through the field's own layout.
#include "app/editor/ContentHighlighter.h"
#include "app/editor/HighlightDiff.h"
#include "app/latex/LatexTypesetter.h"
#include "core/markup/EditableVisitor.h"
#include "core/markup/TextParser.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

using namespace lumidex;

namespace {

// The QML the editor builds, held in one string: the highlighter is a required property, so
// creating the component fails without it. The two Bindings hand the area's text document and
// pixel size to the highlighter, so it formats the very document the TextArea lays out. With zero
// padding and a fixed 420-pixel wrap width, the rectangles from positionToRectangle depend only on
// the text and its formats.
const QByteArray fieldQml = R"(
import QtQuick
import QtQuick.Controls
import Lumidex

Item {
    id: root
    width: 480
    height: 2000
    required property ContentHighlighter highlighter
    property alias area: area

    TextArea {
        id: area
        width: 420
        padding: 0
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 16

        FormulaOverlays {
            objectName: "overlays"
            textArea: area
            highlighter: root.highlighter
        }
    }
    Binding { target: root.highlighter; property: "document"; value: area.textDocument }
    Binding { target: root.highlighter; property: "pixelSize"; value: area.font.pixelSize }
}
)";

// A TextArea with its highlighter, created from QML as the editor does.
class Field {
public:
    // The highlighter is made before the QML so that it can go in as the required initial
    // property. The typesetter may be null, and then no formula images can be served.
    explicit Field(LatexTypesetter* typesetter = nullptr, const QString& text = {})
        : m_highlighter(std::make_unique<ContentHighlighter>(typesetter, nullptr)) {
        // The "import Lumidex" line in the QML is looked up under this resource path.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (typesetter)
            m_engine.addImageProvider(LatexTypesetter::providerName(), typesetter->createImageProvider());
        QQmlComponent component(&m_engine);
        // The data is parsed from memory. The local file URL only gives the component a base URL
        // and a name for its errors; no file is read.
        component.setData(fieldQml, QUrl::fromLocalFile(QStringLiteral("Field.qml")));
        // qFatal ends the whole run, since no test can go on without the field.
        if (component.isError())
            qFatal("%s", qPrintable(component.errorString()));
        // Initial properties are set before the component completes, as a required property needs.
        // m_root then owns the created root item and deletes it with the Field.
        m_root.reset(component.createWithInitialProperties(
            {{QStringLiteral("highlighter"), QVariant::fromValue(m_highlighter.get())}}));
        if (!m_root)
            qFatal("%s", qPrintable(component.errorString()));
        // The alias on the root is the only way in to the inner TextArea.
        m_area = m_root->property("area").value<QQuickItem*>();
        // The text goes in after creation, so the highlighter, already bound to the document, sees
        // it arrive as an edit. With the default empty string the area is simply set to empty.
        setText(text);
    }

    QQuickItem* area() const { return m_area; }
    ContentHighlighter& highlighter() const { return *m_highlighter; }
    // The document is reached through the highlighter. Thanks to the Binding, it is the same
    // QTextDocument the TextArea shows.
    QTextDocument& document() const { return *m_highlighter->document()->textDocument(); }
    QString text() const { return m_area->property("text").toString(); }

    void setText(const QString& text) { m_area->setProperty("text", text); }
    void select(int start, int end) {
        // The TextArea's own select method is called by name. Equal bounds place a bare caret, and
        // the highlighter follows the area's selection from there.
        QMetaObject::invokeMethod(m_area, "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    // As typing does: the caret at `position`, then the text inserted there.
    void type(int position, const QString& text) {
        // The selection is collapsed first, so an earlier range is not replaced and the caret is
        // where the text goes. After the insert the caret sits past the new text, which
        // editsMatchAFreshField checks.
        select(position, position);
        QMetaObject::invokeMethod(m_area, "insert", Q_ARG(int, position), Q_ARG(QString, text));
    }
    void remove(int start, int end) {
        // Calls the area's remove for [start, end) without touching the selection.
        QMetaObject::invokeMethod(m_area, "remove", Q_ARG(int, start), Q_ARG(int, end));
    }

    // Formats everything anew from the current text and selection, the
    // reference for what incremental updates must arrive at.
    void highlightFromScratch() {
        // Dropping the document and setting the same one again makes the highlighter start over on
        // every block. It keeps the caret it was last given.
        QQuickTextDocument* document = m_highlighter->document();
        m_highlighter->setDocument(nullptr);
        m_highlighter->setDocument(document);
    }

    // The caret rectangle before the character at `position`, in the area's coordinates. Its
    // height is the height of that line.
    QRectF rectAt(int position) const {
        QRectF rect;
        QMetaObject::invokeMethod(m_area, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                                  Q_ARG(int, position));
        return rect;
    }
    // Horizontal room the characters [start, end) of one line take.
    qreal advance(int start, int end) const { return rectAt(end).x() - rectAt(start).x(); }

    // Looks through the format ranges on the block's layout, which is where the highlighter puts
    // its formats. The offset is relative to the block, so position 25 in the two-line markers
    // string is offset 2 in its second block. A character no range covers yields an empty format,
    // which is neither bold nor hidden.
    QTextCharFormat formatAt(int position) const {
        const QTextBlock block = document().findBlock(position);
        const int offset = position - block.position();
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.start <= offset && offset < range.start + range.length)
                return range.format;
        }
        return {};
    }
    // Every block's format ranges, to compare two fields.
    QList<QList<QTextLayout::FormatRange>> allFormats() const {
        // The result is one list per block, in document order. Comparing two of these compares
        // each range's start, length and format.
        QList<QList<QTextLayout::FormatRange>> blocks;
        for (QTextBlock block = document().begin(); block.isValid(); block = block.next())
            blocks.append(block.layout()->formats());
        return blocks;
    }

    QList<QQuickItem*> overlayImages() const {
        QList<QQuickItem*> images;
        // Only children that have an imageSource property count as formula images; any other child
        // item of the overlays is skipped.
        const auto* overlays = m_root->findChild<QQuickItem*>(QStringLiteral("overlays"));
        for (QQuickItem* child : overlays->childItems()) {
            if (child->property("imageSource").isValid())
                images.append(child);
        }
        return images;
    }

private:
    // Destroyed in reverse: the QML first, while the highlighter it names lives.
    QQmlEngine m_engine;
    // m_highlighter is declared after m_engine and before m_root, so it outlives the QML root that
    // refers to it.
    std::unique_ptr<ContentHighlighter> m_highlighter;
    std::unique_ptr<QObject> m_root;
    // Owned by the QML tree under m_root and never deleted here.
    QQuickItem* m_area = nullptr;
};

// Hidden means an explicit foreground with zero alpha. A format with no foreground property at all
// counts as shown.
bool isHidden(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color().alpha() == 0;
}

// Bold covers [3, 11), italic [15, 19), and the second line starts at 23.
const QString markers = QStringLiteral("ab **bold** cd *it* ef\nnext line");

// Look is used as a data column type, which is why Q_DECLARE_METATYPE follows.
enum class Look { Bold, Italic, Reference, ListMarker, Plain };

} // namespace

// QTest::addColumn<Look> and QFETCH need Look to be a registered metatype.
Q_DECLARE_METATYPE(Look)

class TestContentHighlighter : public QObject {
    Q_OBJECT

    std::unique_ptr<LatexTypesetter> m_typesetter;

private slots:
    void initTestCase() {
        // The software renderer must be chosen before any Quick scene exists, which is why it is
        // set here. It lets the items lay out and load images without a GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // A single typesetter is shared by every test that typesets. Fields given nullptr have
        // none.
        m_typesetter = std::make_unique<LatexTypesetter>();
    }
    void cleanupTestCase() { m_typesetter.reset(); }

    // The highlighter only formats and never edits. The caret is put at every position from 0 to
    // the text's size inclusive, and then the text is typed into while a range is selected. type
    // collapses the range [3, 20) to the caret at 10, so only the 'x' is added.
    void textIsNeverChanged() {
        const QString text = QStringLiteral(
            "* list **bold** *it* [[Ref]]\n$$x^2$$\nend $$\\frac{1}{2}$$ **[[a]] *b***");
        Field field(nullptr, text);
        for (int caret = 0; caret <= text.size(); ++caret) {
            field.select(caret, caret);
            QCOMPARE(field.text(), text);
        }
        field.select(3, 20);
        field.type(10, QStringLiteral("x"));
        QCOMPARE(field.text(), QString(text).insert(10, u'x'));
        QCOMPARE(field.document().toPlainText(), field.text());
    }

    // A marker shows while the caret is inside or at either edge of its element, or while a
    // selection has one bound inside it. The caret at 11 is the bold's end and shows it, while 12
    // hides it. A selection [12, 21) that has both bounds outside the italic leaves its markers
    // hidden.
    void hiddenMarkersTakeNoRoom_data() {
        QTest::addColumn<int>("markerStart");
        QTest::addColumn<int>("markerLength");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<bool>("hidden");
        // Bold covers [3, 11), italic [15, 19).
        QTest::newRow("bold opening, caret away") << 3 << 2 << 0 << 0 << true;
        QTest::newRow("bold closing, caret away") << 9 << 2 << 0 << 0 << true;
        QTest::newRow("italic opening, caret away") << 15 << 1 << 0 << 0 << true;
        QTest::newRow("italic closing, caret away") << 18 << 1 << 0 << 0 << true;
        QTest::newRow("caret on the next line") << 3 << 2 << 25 << 25 << true;
        QTest::newRow("caret at the bold's start") << 3 << 2 << 3 << 3 << false;
        QTest::newRow("caret at the bold's end") << 9 << 2 << 11 << 11 << false;
        QTest::newRow("caret inside the bold") << 3 << 2 << 6 << 6 << false;
        QTest::newRow("caret one past the bold") << 9 << 2 << 12 << 12 << true;
        QTest::newRow("caret in the bold, italic away") << 15 << 1 << 6 << 6 << true;
        QTest::newRow("selection ending in the italic") << 15 << 1 << 0 << 16 << false;
        QTest::newRow("selection starting in the italic") << 18 << 1 << 17 << 25 << false;
        QTest::newRow("selection around the italic") << 15 << 1 << 12 << 21 << true;
    }
    // The thresholds assume pixel size 16. A hidden marker takes at most 1 pixel of room in all. A
    // shown one takes at least 3 pixels per marker character, so the two-character bold opening
    // needs 6.
    void hiddenMarkersTakeNoRoom() {
        QFETCH(int, markerStart);
        QFETCH(int, markerLength);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(bool, hidden);
        Field field(nullptr, markers);
        field.select(selectionStart, selectionEnd);
        // The advance of the marker alone, from its first character to just past its last.
        const qreal room = field.advance(markerStart, markerStart + markerLength);
        QVERIFY(room >= 0);
        if (hidden) {
            QVERIFY2(room <= 1, qPrintable(QString::number(room)));
            QVERIFY(isHidden(field.formatAt(markerStart)));
        } else {
            QVERIFY2(room >= 3 * markerLength, qPrintable(QString::number(room)));
            QVERIFY(!isHidden(field.formatAt(markerStart)));
        }
        QCOMPARE(field.text(), markers);
    }

    // Without a text item the selection is set by hand.
    void plainDocumentsTakeTheSelectionGiven() {
        // A bare QTextDocument has no TextArea to report the caret, so setSelection feeds it in.
        // Markers start hidden, before any selection is set.
        QTextDocument document(QStringLiteral("a **b** c"));
        ContentHighlighter highlighter(nullptr, nullptr);
        highlighter.setTextDocument(&document);
        // Looks at position 2, the first '*' of the bold. A position no range covers reads as
        // shown.
        const auto markerHidden = [&document] {
            const QTextBlock block = document.firstBlock();
            for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
                if (range.start <= 2 && 2 < range.start + range.length)
                    return isHidden(range.format);
            }
            return false;
        };
        QVERIFY(markerHidden());
        // Positions 4 and (0, 5) touch the bold [2, 7) and show its markers. Position 9 is the
        // text's end, away from it, and hides them.
        highlighter.setSelection(4, 4);
        QVERIFY(!markerHidden());
        highlighter.setSelection(9, 9);
        QVERIFY(markerHidden());
        highlighter.setSelection(0, 5);
        QVERIFY(!markerHidden());
        // An inactive highlighter hides the markers even though the selection (0, 5) still touches
        // the bold.
        highlighter.setActive(false);
        QVERIFY(markerHidden());
        QCOMPARE(document.toPlainText(), QStringLiteral("a **b** c"));
    }

    // The checked part starts at the first occurrence of the context plus the offset. For "  *
    // sub", offset 2 picks the '*'. The Reference look checks only the accent, so a reference
    // inside a bold may also be bold.
    void elementsAreFormatted_data() {
        QTest::addColumn<QString>("context"); // finds the place in the text
        QTest::addColumn<int>("offset");      // of the checked part in the context
        QTest::addColumn<int>("length");
        QTest::addColumn<Look>("look");
        QTest::newRow("bold") << QStringLiteral("strong") << 0 << 6 << Look::Bold;
        QTest::newRow("italic") << QStringLiteral("soft") << 0 << 4 << Look::Italic;
        QTest::newRow("reference") << QStringLiteral("[[Other card]]") << 0 << 14 << Look::Reference;
        QTest::newRow("reference in bold") << QStringLiteral("[[Inner]]") << 0 << 9 << Look::Reference;
        QTest::newRow("bold around a reference") << QStringLiteral("with [[") << 0 << 5 << Look::Bold;
        QTest::newRow("list marker") << QStringLiteral("* item") << 0 << 1 << Look::ListMarker;
        QTest::newRow("indented list marker") << QStringLiteral("  * sub") << 2 << 1 << Look::ListMarker;
        QTest::newRow("list item text") << QStringLiteral("* item") << 2 << 4 << Look::Plain;
        QTest::newRow("text between") << QStringLiteral(" and ") << 0 << 5 << Look::Plain;
        QTest::newRow("lone asterisk") << QStringLiteral("2 * 3") << 0 << 5 << Look::Plain;
        QTest::newRow("formula source") << QStringLiteral("$$x^2$$") << 0 << 7 << Look::Plain;
    }
    void elementsAreFormatted() {
        QFETCH(QString, context);
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(Look, look);
        // Markers around "strong" and "soft" are left out of the checked ranges. Reference
        // brackets and the formula source are inside them, so those must stay visible.
        const QString text =
            QStringLiteral("* item **strong** and *soft* see [[Other card]] end\n"
                           "**with [[Inner]] link** 2 * 3 $$x^2$$\n  * sub");
        Field field(nullptr, text);
        // The caret at the very end sits on the last line, "  * sub", away from every other
        // element.
        field.select(text.size(), text.size());
        QVERIFY(text.contains(context));
        const int start = int(text.indexOf(context)) + offset;
        const QColor accent = field.highlighter().accentColor();
        for (int i = start; i < start + length; ++i) {
            const QTextCharFormat format = field.formatAt(i);
            const QString where = QStringLiteral("at %1").arg(i);
            // 700 is QFont::Bold.
            const bool bold = format.fontWeight() >= 700;
            // Accented means an explicit foreground equal to the highlighter's accent color. A
            // foreground left unset is not accented.
            const bool accented = format.hasProperty(QTextFormat::ForegroundBrush) &&
                                  format.foreground().color() == accent;
            switch (look) {
            case Look::Bold:
            case Look::ListMarker:
                QVERIFY2(bold && !format.fontItalic() && !accented, qPrintable(where));
                break;
            case Look::Italic:
                QVERIFY2(format.fontItalic() && !bold, qPrintable(where));
                break;
            case Look::Reference:
                QVERIFY2(accented, qPrintable(where));
                break;
            case Look::Plain:
                QVERIFY2(!bold && !format.fontItalic() && !accented && !isHidden(format),
                         qPrintable(where));
                break;
            }
            QVERIFY2(!isHidden(format), qPrintable(where));
        }
    }

    // Moving the caret formats only some blocks again; the result must be what
    // formatting everything from scratch gives.
    void caretMovesMatchAFreshField() {
        // The text includes an empty line, a list item with an italic inside it, and three
        // elements on one line.
        const QString text = QStringLiteral(
            "first **bold** line\n*it* and [[ref]]\n* item *x*\n\nplain\n**a** **b** *c*");
        Field moving(nullptr, text);
        // The caret walks from the end down to 0, and each step is checked against a new field
        // formatted from nothing with the same caret. A stale block left behind by any earlier
        // move would show up as a mismatch.
        for (int caret = text.size(); caret >= 0; caret -= 1) {
            moving.select(caret, caret);
            Field fresh(nullptr, text);
            fresh.select(caret, caret);
            fresh.highlightFromScratch();
            QVERIFY2(moving.allFormats() == fresh.allFormats(),
                     qPrintable(QStringLiteral("caret at %1").arg(caret)));
        }
        // A selection spanning several lines, after the caret has ended at 0.
        moving.select(2, 40);
        Field fresh(nullptr, text);
        fresh.select(2, 40);
        fresh.highlightFromScratch();
        QVERIFY(moving.allFormats() == fresh.allFormats());
    }

    // Work stays with the elements involved: a caret move formats the blocks
    // of the elements the old and the new caret touch, a keystroke its block.
    void fewBlocksAreFormatted_data() {
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<QString>("fromWord");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<QString>("toWord");
        QTest::addColumn<QString>("typed"); // at the new place, after the move
        QTest::addColumn<int>("blocks");
        QTest::newRow("bold to a far italic") << 3 << "bold" << 150 << "it" << "" << 2;
        QTest::newRow("italic to bold on its line") << 40 << "it" << 40 << "bold" << "" << 1;
        QTest::newRow("plain to plain") << 10 << "and" << 120 << "end" << "" << 0;
        QTest::newRow("plain into a bold") << 10 << "and" << 120 << "bold" << "" << 1;
        QTest::newRow("typing plain text") << 100 << "end" << 100 << "end" << "x" << 1;
        QTest::newRow("typing in a bold") << 100 << "bold" << 100 << "bold" << "x" << 1;
        QTest::newRow("new line in plain text") << 100 << "and" << 100 << "and" << "\n" << 2;
    }
    void fewBlocksAreFormatted() {
        QFETCH(int, fromLine);
        QFETCH(QString, fromWord);
        QFETCH(int, toLine);
        QFETCH(QString, toWord);
        QFETCH(QString, typed);
        QFETCH(int, blocks);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1 **bold** and *it* end").arg(i);
        // 200 lines, so 200 blocks, which makes formatting the whole document clearly different
        // from formatting a few.
        Field field(nullptr, lines.join(u'\n'));
        const auto place = [&](int line, const QString& word) {
            const QTextBlock block = field.document().findBlockByNumber(line);
            // One character past the start of the word, so the caret lies strictly inside it. For
            // "bold" that is inside the bold element.
            return block.position() + int(block.text().indexOf(word)) + 1;
        };
        field.select(place(fromLine, fromWord), place(fromLine, fromWord));
        // The counter is read after the first caret is placed, so the initial formatting and the
        // first move are not counted.
        const int before = field.highlighter().formattedBlocks();
        const int to = place(toLine, toWord);
        field.select(to, to);
        if (!typed.isEmpty())
            field.type(to, typed);
        QCOMPARE(field.highlighter().formattedBlocks() - before, blocks);
    }

    // Each row replaces `removed` characters at `position` with `added`. In "closing a bold",
    // position 9 is the end of the first line, so "**" lands just before the newline and closes
    // the bold opened at 2.
    void editsMatchAFreshField_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        const QString lines = QStringLiteral("one **two\nthree** four *five*\nsix [[seven]]\n$$x$$");
        QTest::newRow("closing a bold") << QStringLiteral("a **b c d\nnext") << 9 << 0 << "**";
        QTest::newRow("opening a bold far before") << lines << 0 << 0 << "**";
        QTest::newRow("removing an italic marker") << lines << 25 << 1 << "";
        QTest::newRow("breaking a bold with a line") << QStringLiteral("a **bold** b") << 6 << 0 << "\n";
        QTest::newRow("joining two lines") << lines << 9 << 1 << "";
        QTest::newRow("starting a list") << lines << 0 << 0 << "* ";
        QTest::newRow("opening a formula") << lines << 4 << 0 << "$$";
        QTest::newRow("replacing across lines") << lines << 6 << 20 << "*z*";
        QTest::newRow("typing after everything") << lines << int(lines.size()) << 0 << " **y**";
    }
    // A real edit is done as select, remove, then type. Its formats must equal those of a fresh
    // field given the final text, with the caret just past the added text.
    void editsMatchAFreshField() {
        QFETCH(QString, before);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, added);
        Field edited(nullptr, before);
        edited.select(position, position + removed);
        edited.remove(position, position + removed);
        edited.type(position, added);
        const QString after = QString(before).replace(position, removed, added);
        QCOMPARE(edited.text(), after);
        Field fresh(nullptr, after);
        // For example, "* " typed at 0 leaves the caret at 2.
        const int caret = position + int(added.size());
        fresh.select(caret, caret);
        fresh.highlightFromScratch();
        QCOMPARE(edited.highlighter().selectionStart(), caret);
        QVERIFY(edited.allFormats() == fresh.allFormats());
    }

    // Formulas stay source text either when there is no typesetter or when the highlighter has
    // typesetting turned off.
    void formulasWithoutTypesettingStayText_data() {
        QTest::addColumn<bool>("withTypesetter");
        QTest::addColumn<bool>("typesetFormulas");
        QTest::newRow("no typesetter") << false << true;
        QTest::newRow("typesetting off") << true << false;
    }
    // Typesetting is switched before the text arrives, so no request is made. The spy listens on
    // the shared typesetter even when the field has none, and 500 ms without its prepared signal
    // counts as nothing sent.
    void formulasWithoutTypesettingStayText() {
        QFETCH(bool, withTypesetter);
        QFETCH(bool, typesetFormulas);
        const QString text = QStringLiteral("see $$\\beta$$ here");
        Field field(withTypesetter ? m_typesetter.get() : nullptr);
        field.highlighter().setTypesetFormulas(typesetFormulas);
        field.setText(text);
        QSignalSpy prepared(m_typesetter.get(), &LatexTypesetter::prepared);
        QVERIFY(!prepared.wait(500));
        QCOMPARE(field.highlighter().formulas()->rowCount(), 0);
        const int start = int(text.indexOf(u'$'));
        // The eleven characters from the first '$' take in the whole formula source. All of them
        // stay visible and take real room.
        for (int i = start; i < start + 11; ++i)
            QVERIFY(!isHidden(field.formatAt(i)));
        QVERIFY(field.advance(start, start + 11) > 20);
    }

    void typesetFormulasAreOverlaid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("style");
        // The inline rows expect an "i/" URL, while the formula alone on its line expects "d/".
        QTest::newRow("inline") << QStringLiteral("area $$\\frac{1}{2}$$ of it") << "$$\\frac{1}{2}$$"
                                << "i/";
        QTest::newRow("display") << QStringLiteral("so\n$$\\sum_{k=1}^{n} k$$\nend")
                                 << "$$\\sum_{k=1}^{n} k$$" << "d/";
        QTest::newRow("after bold markers")
            << QStringLiteral("**b** $$e^{i\\pi}$$") << "$$e^{i\\pi}$$" << "i/";
    }
    // Typesetting is asynchronous, so the model is polled for up to 30 seconds. Its single row
    // must span exactly the formula source, [start, end), and give an image URL and a size.
    void typesetFormulasAreOverlaid() {
        QFETCH(QString, text);
        QFETCH(QString, formula);
        QFETCH(QString, style);
        Field field(m_typesetter.get(), text);
        FormulaOverlayModel& model = *field.highlighter().formulas();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 30000);
        const int start = int(text.indexOf(formula));
        const int end = start + int(formula.size());
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(FormulaOverlayModel::StartRole).toInt(), start);
        QCOMPARE(row.data(FormulaOverlayModel::EndRole).toInt(), end);
        QVERIFY(row.data(FormulaOverlayModel::SourceRole)
                    .toString()
                    .startsWith(QStringLiteral("image://latex/") + style));
        const qreal width = row.data(FormulaOverlayModel::WidthRole).toReal();
        const qreal height = row.data(FormulaOverlayModel::HeightRole).toReal();
        QVERIFY(width > 4 && height > 4);

        // The source takes exactly the image's room, on a line tall enough.
        QVERIFY2(qAbs(field.advance(start, end) - width) <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(field.advance(start, end)).arg(width)));
        for (int i = start; i < end; ++i)
            QVERIFY(isHidden(field.formatAt(i)));
        const QRectF line = field.rectAt(start);
        QVERIFY(line.height() >= height);

        // The overlay item shows up asynchronously. It must sit at the source's x, have the
        // model's width, load from its URL and stay within the line's top and bottom, with 0.5
        // pixel of tolerance.
        QTRY_COMPARE(field.overlayImages().size(), 1);
        QQuickItem* image = field.overlayImages().constFirst();
        QTRY_COMPARE(image->x(), field.rectAt(start).x());
        QCOMPARE(image->width(), width);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the URL serves the image
        QCOMPARE(image->property("implicitWidth").toReal(), width);
        QVERIFY(image->y() >= line.top() - 0.5);
        QVERIFY(image->y() + image->height() <= line.bottom() + 0.5);

        // With the caret inside, the source shows and the image goes.
        field.select(start + 3, start + 3);
        // With the caret at start + 3, inside the formula, the row goes at once (no polling). The
        // source shows again, with its first two characters taking at least 6 pixels.
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!isHidden(field.formatAt(start + 3)));
        QVERIFY(field.advance(start, start + 2) >= 6);
        QTRY_COMPARE(field.overlayImages().size(), 0);
        // Leaving it brings the image back at once: it is cached.
        field.select(0, 0);
        // Compared without waiting: the typeset image is reused, so the row is back as soon as the
        // caret leaves.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(field.text(), text);
    }

    void typingMovesOverlays() {
        // The formula starts at 3. Typing the four characters "xyz " at 0 moves it to 7 and the
        // caret to 4.
        const QString text = QStringLiteral("ab $$\\gamma$$");
        Field field(m_typesetter.get(), text);
        FormulaOverlayModel& model = *field.highlighter().formulas();
        QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 1, 30000);
        field.select(0, 0);
        // The caret is shifted by the insertion rather than by a select, and the highlighter must
        // still report it.
        QSignalSpy moved(&field.highlighter(), &ContentHighlighter::selectionChanged);
        field.type(0, QStringLiteral("xyz "));
        QCOMPARE(field.highlighter().selectionStart(), 4);
        QVERIFY(!moved.isEmpty());
        // The row is moved at once, without waiting for a new typesetting, and the overlay image
        // then follows to the new x.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(FormulaOverlayModel::StartRole).toInt(), 7);
        QTRY_COMPARE(field.overlayImages().size(), 1);
        QTRY_COMPARE(field.overlayImages().constFirst()->x(), field.rectAt(7).x());
    }

    void failedFormulasStayText() {
        // An unclosed \frac cannot be typeset.
        const QString text = QStringLiteral("bad $$\\frac{$$ one");
        Field field(m_typesetter.get(), text);
        QSignalSpy prepared(m_typesetter.get(), &LatexTypesetter::prepared);
        // The prepared signal comes even for a failure. After it there is no row, and the '$'
        // keeps its visible format.
        QVERIFY(prepared.wait(30000));
        QCOMPARE(field.highlighter().formulas()->rowCount(), 0);
        QVERIFY(!isHidden(field.formatAt(int(text.indexOf(u'$')))));
    }

    // textEditBetween finds the longest common prefix and suffix. For abcdef to abXYf, the prefix
    // "ab" gives position 2 and the suffix "f" leaves 6-2-1=3 removed and 5-2-1=2 added. In "aaa"
    // to "aaaa" the prefix takes all three characters, so the insert is placed at 3.
    void textEditsAreFound_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::newRow("same") << "abc" << "abc" << 3 << 0 << 0;
        QTest::newRow("insert") << "abc" << "abxc" << 2 << 0 << 1;
        QTest::newRow("insert into a run") << "aaa" << "aaaa" << 3 << 0 << 1;
        QTest::newRow("delete") << "abc" << "ac" << 1 << 1 << 0;
        QTest::newRow("replace") << "abcdef" << "abXYf" << 2 << 3 << 2;
        QTest::newRow("from empty") << "" << "ab" << 0 << 0 << 2;
        QTest::newRow("to empty") << "ab" << "" << 0 << 2 << 0;
    }
    void textEditsAreFound() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(int, added);
        const TextEdit edit = textEditBetween(before, after);
        QCOMPARE(edit.position, position);
        QCOMPARE(edit.removed, removed);
        QCOMPARE(edit.added, added);
    }

    // Ranges are in the new text. Typing in plain text only shifts the runs and changes none of
    // them. Deleting the whole bold leaves an empty range [2, 2) where it was.
    void changedRangesLeaveMovedRunsOut_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("changed"); // start, end pairs in the new text
        QTest::newRow("typing in plain text") << "**a** b *c*" << "**a** bx *c*" << QList<int>{};
        QTest::newRow("typing inside a bold")
            << "**ab** c *d*" << "**axb** c *d*" << QList<int>{2, 5};
        QTest::newRow("closing an italic") << "a *b c" << "a *b* c" << QList<int>{2, 5};
        QTest::newRow("deleting a whole bold")
            << "x **ab** *c*" << "x  *c*" << QList<int>{2, 2};
    }
    void changedRangesLeaveMovedRunsOut() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QList<int>, changed);
        // Caret far away: markers hidden, so hidden and styled runs both count.
        const auto runsOf = [](const QString& text) {
            // Each text is parsed and rendered with std::nullopt for the caret, and its highlight
            // runs are taken from the result.
            return highlightRuns(
                EditableVisitor(std::nullopt).render(*TextParser(text).parse()), {});
        };
        const TextEdit edit = textEditBetween(before, after);
        // The old runs, the edit and the new runs together give the ranges whose formats differ.
        const auto ranges = changedRanges(runsOf(before), edit, runsOf(after));
        // Covered: every changed range lies in the union of the found ones.
        QList<int> found;
        for (const auto& [start, end] : ranges)
            found << start << end;
        if (changed.isEmpty()) {
            QVERIFY2(ranges.empty(), qPrintable(QString::number(ranges.size())));
            return;
        }
        // Only the smallest and largest bound are checked against the expected pair, so the ranges
        // found may be split into several pieces.
        const int low = *std::min_element(found.cbegin(), found.cend());
        const int high = *std::max_element(found.cbegin(), found.cend());
        QCOMPARE(low, changed[0]);
        QCOMPARE(high, changed[1]);
    }
};

// Creates the application object the QML engine and Quick items need, then runs each private slot
// in declaration order.
QTEST_MAIN(TestContentHighlighter)
#include "tst_content_highlighter.moc"
