/*
 * Tests the markup edit actions, which wrap or prefix a text field's selection with markup and
 * leave a caret in the result. field() turns a marked string into a TextFieldValue, makeAction
 * picks the action by name, and execute() rewrites that value in place. marked() then prints it
 * back with '|' at the caret for comparison. Further tests check that an action reads the
 * selection when it is built, not when it runs, and that building one from an invalid selection
 * throws.
 */
#include "core/markup/EditActions.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace lumidex;

namespace {

// Fields are written with their selection marked: "|" is the caret or the
// extent, "^" the base of a selection. "a^bc|d" selects "bc" forwards,
// "a|bc^d" backwards.
TextFieldValue field(QString marked) {
    // For "a^bc|d", '|' is at 4 and '^' at 1; removing '^' shifts the extent to 3, giving text
    // "abcd" with base 1 and extent 3. Without '^', the caret is collapsed at the position of '|'.
    const int extent = int(marked.indexOf(QLatin1Char('|')));
    int base = int(marked.indexOf(QLatin1Char('^')));
    if (base < 0) {
        marked.remove(extent, 1);
        return {marked, TextSelection::collapsed(extent)};
    }
    const int extentOffset = extent > base ? extent - 1 : extent;
    const int baseOffset = base > extent ? base - 1 : base;
    marked.remove(QLatin1Char('|')).remove(QLatin1Char('^'));
    return {marked, {baseOffset, extentOffset}};
}

QString marked(const TextFieldValue& value) {
    // Any result that is still a selection prints as a fixed string, so such a result fails the
    // comparison.
    if (!value.selection.isCollapsed())
        return QStringLiteral("<not a caret>");
    QString text = value.text;
    return text.insert(value.selection.baseOffset, QLatin1Char('|'));
}

// Unknown names give nullptr, which insertsMarkup dereferences, so every row's action must be one
// of these names.
std::unique_ptr<BaseEditAction> makeAction(const QString& name, TextFieldValue& value) {
    if (name == QLatin1String("bold"))
        return std::make_unique<InsertBoldAction>(value);
    if (name == QLatin1String("italic"))
        return std::make_unique<InsertItalicAction>(value);
    if (name == QLatin1String("latex"))
        return std::make_unique<InsertLatexAction>(value);
    if (name == QLatin1String("reference"))
        return std::make_unique<InsertReferenceAction>(value);
    if (name == QLatin1String("closing pair"))
        return std::make_unique<InsertRightPairReferenceAction>(value);
    if (name == QLatin1String("list"))
        return std::make_unique<InsertListAction>(value);
    return nullptr;
}

} // namespace

class TestEditActions : public QObject {
    Q_OBJECT

private slots:
    void insertsMarkup_data();
    void insertsMarkup();
    void readsSelectionAtCreation();
    void rejectsInvalidSelection_data();
    void rejectsInvalidSelection();
};

void TestEditActions::insertsMarkup_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // With a caret, the caret lands between the delimiters. With a selection, it lands on the side
    // where the base was: before the text for a forward selection and after it for a backward one.
    QTest::newRow("bold, caret") << "bold"
                                 << "ab|cd"
                                 << "ab**|**cd";
    QTest::newRow("bold, forward selection") << "bold"
                                             << "a^bc|d"
                                             << "a**|bc**d";
    QTest::newRow("bold, backward selection") << "bold"
                                              << "a|bc^d"
                                              << "a**bc|**d";
    QTest::newRow("italic, caret") << "italic"
                                   << "x|"
                                   << "x*|*";
    QTest::newRow("italic, forward selection") << "italic"
                                               << "^xy|"
                                               << "*|xy*";
    QTest::newRow("latex, caret") << "latex"
                                  << "a |"
                                  << "a $$|$$";
    QTest::newRow("latex, backward selection") << "latex"
                                               << "|xy^2"
                                               << "$$xy|$$2";
    QTest::newRow("reference, caret") << "reference"
                                      << "see |"
                                      << "see [[|]]";
    QTest::newRow("reference, selection") << "reference"
                                          << "see ^A|."
                                          << "see [[|A]].";
    // This action adds only "]]" after the caret or selection; the "[[" before it is already in
    // the text.
    QTest::newRow("closing pair, caret") << "closing pair"
                                         << "[[|"
                                         << "[[|]]";
    QTest::newRow("closing pair, selection") << "closing pair"
                                             << "[[^ab|"
                                             << "[[|ab]]";
    // "* " goes in place when the text before the caret on its line is empty or only white space,
    // including a tab and a no-break space; otherwise a newline comes first. A selection moves
    // onto its own marker line, followed by a newline, even at the end of the text.
    QTest::newRow("list, empty content") << "list"
                                         << "|"
                                         << "* |";
    QTest::newRow("list, after text") << "list"
                                      << "abc|"
                                      << "abc\n* |";
    QTest::newRow("list, on a line of blanks") << "list"
                                               << "ab\n  |"
                                               << "ab\n  * |";
    QTest::newRow("list, on a line of other white space")
        << "list" << u8"ab\n\t\u00A0|" << u8"ab\n\t\u00A0* |";
    QTest::newRow("list, at the start of a line") << "list"
                                                  << "ab\n|cd"
                                                  << "ab\n* |cd";
    QTest::newRow("list, selection after text") << "list"
                                                << "a ^b| c"
                                                << "a \n* |b\n c";
    QTest::newRow("list, selection on a blank line") << "list"
                                                     << "a\n^b|"
                                                     << "a\n* |b\n";
}

void TestEditActions::insertsMarkup() {
    QFETCH(QString, action);
    QFETCH(QString, before);
    QFETCH(QString, after);

    TextFieldValue value = field(before);
    makeAction(action, value)->execute();
    QCOMPARE(marked(value), after);
}

void TestEditActions::readsSelectionAtCreation() {
    // The action is built from "ab|", so the text and caret changed afterwards are ignored, and
    // execute() writes its result back into the same value.
    TextFieldValue value = field(QStringLiteral("ab|"));
    InsertBoldAction action(value);
    value.text = QStringLiteral("changed");
    value.selection = TextSelection::collapsed(0);
    action.execute();
    QCOMPARE(marked(value), QStringLiteral("ab**|**"));
}

// The rows give a selection with no offsets, an extent past the end of "abc", and a negative base.
// Each one makes the constructor throw std::invalid_argument before any execute().
void TestEditActions::rejectsInvalidSelection_data() {
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("extent");

    QTest::newRow("no selection") << -1 << -1;
    QTest::newRow("past the end") << 0 << 4;
    QTest::newRow("negative base") << -1 << 2;
}

void TestEditActions::rejectsInvalidSelection() {
    QFETCH(int, base);
    QFETCH(int, extent);

    TextFieldValue value{QStringLiteral("abc"), {base, extent}};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, InsertListAction{value});
}

QTEST_GUILESS_MAIN(TestEditActions)
#include "tst_EditActions.moc"
