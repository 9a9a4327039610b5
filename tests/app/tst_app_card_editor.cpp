// The card editor in the real application: saving rules, the reference
// suggestions opened by "[[", the line keys, undo and redo, the editing cache
// and the ways in and out of the editor.
#include "support/AppHarness.h"

#include "app/editor/EditedCardController.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/db/DbSession.h"
#include "core/model/TextUtil.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/ServiceRegistry.h"
#include "support/CliRun.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

// Drives the running application through one shared AppHarness to test the card editor end to end.
// Each case reaches the editor through Navigation or the add button and acts on QML items found by
// object name, using key clicks, clicks and property writes. It then checks both the
// EditedCardController that currentEditor reads from the screen and the items on screen, and reads
// saved results back through the MetaCardRepository taken from ServiceRegistry. The cards made in
// initTestCase are shared by every case, with their ids kept by title in m_ids. Cases begin from
// home and end through leaveAndDiscard or back at "layout", so that a draft left in the editing
// cache does not carry into the next case.
class TestAppCardEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Starts the app once for every case; if it fails to start, the whole run stops here.
        QVERIFY(m_app.start());
        // The width the other cases are laid out at; chipsWrapWithinTheInput narrows it to 400 and
        // restores 700 when done.
        m_app.resize(700);
        QList<NewCard> cards;
        // 24 cards so that the suggestion list shows its limit of 20.
        for (int i = 0; i < 22; ++i)
            cards.append(NewCard{QStringLiteral("Filler %1").arg(i), QStringLiteral("filler")});
        // The only title matched by the queries "a be", "lpha" and "Alp" used further down, so
        // those lists narrow to exactly this one card.
        cards.append(NewCard{"Alpha beta", "first"});
        // An existing title that the duplicate-title save rows collide with.
        cards.append(NewCard{"Taken", "a card whose title is taken"});
        // Its tags "kept" and "seeded" feed emptyInputsSuggestOnFocus, which checks that a tag the
        // edited card already has is left out of the offered list.
        cards.append(NewCard{"Seed tags", "tags for the empty query", {"kept", "seeded"}});
        // Records each created card's id under its title, so later cases can open a card by name.
        for (const MetaCard& card : m_app.createCards(cards))
            m_ids.insert(card.title(), card.id());
        // Waits until the window's count includes every new card, so suggestion lists in later
        // cases can already see them.
        QVERIFY(m_app.waitForCardCount(int(cards.size())));
    }

    void newCardOpensAsAddWithTheTitleFocusedAndNoHistory() {
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        // Opened through the add button, the controller reports a new card rather than an edit.
        QVERIFY(editor->isNew());
        QQuickItem* editTitle = m_app.findItem("editTitle");
        QQuickItem* titleField = m_app.findItem("titleField");
        QVERIFY(editTitle && titleField);
        QCOMPARE(editTitle->property("text").toString(), QStringLiteral("Add"));
        // Polled, because focus reaches the title field only after the screen has settled.
        QTRY_VERIFY(titleField->hasActiveFocus());
        QVERIFY(!editor->undoable());
        QVERIFY(!editor->redoable());
        QQuickItem* undoButton = m_app.findItem("undoButton");
        QVERIFY(undoButton);
        // The undo button follows undoable, so it starts disabled while nothing has been typed.
        QVERIFY(!undoButton->isEnabled());
        leaveAndDiscard();
    }

    // Each row fills the title, content and tag input, then saves; in expectedTitlePattern, TIME
    // is replaced by the save's humanized time before matching, and createdTitles lists the cards
    // the save must create as children.
    void savingSettlesTitleContentReferencesAndTags_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("pendingTag");
        QTest::addColumn<QString>("expectedTitlePattern");
        QTest::addColumn<QString>("expectedContent");
        QTest::addColumn<QStringList>("expectedReferences");
        QTest::addColumn<QStringList>("expectedTags");
        QTest::addColumn<QStringList>("createdTitles");
        // Whether a toast tells the title the card was stored under.
        QTest::addColumn<bool>("toldSavedAs");

        // With an empty title, the card is stored under the time of the save, and a toast reports
        // that name.
        QTest::newRow("empty title gets the time")
            << ""
            << "no title here"
            << ""
            << "^TIME$"
            << "no title here" << QStringList{} << QStringList{} << QStringList{} << true;
        // A title already in use is kept, with "_" and the time appended to it.
        QTest::newRow("duplicate title gets a suffix")
            << "Taken"
            << "again"
            << ""
            << "^Taken_TIME$"
            << "again" << QStringList{} << QStringList{} << QStringList{} << true;
        // Trailing blanks and newlines are cut and leading ones kept, so "  \n indented text \n\n
        // " is stored as "  \n indented text".
        QTest::newRow("trailing blanks trimmed, leading kept")
            << "Blanks"
            << "  \n indented text \n\n  "
            << ""
            << "^Blanks$"
            << "  \n indented text" << QStringList{} << QStringList{} << QStringList{} << false;
        // Text left unsubmitted in the tag input is trimmed and stored as a tag: " later " becomes
        // "later".
        QTest::newRow("pending tag text becomes a tag")
            << "Tagged"
            << "body"
            << " later "
            << "^Tagged$"
            << "body" << QStringList{} << QStringList{"later"} << QStringList{} << false;
        // "Alpha beta" exists but "Brand new" does not, so the save creates "Brand new" as a child
        // of this card; both appear among the references, compared after sorting.
        QTest::newRow("missing reference becomes a child card")
            << "Refers"
            << "see [[Alpha beta]] and [[Brand new]]"
            << ""
            << "^Refers$"
            << "see [[Alpha beta]] and [[Brand new]]" << QStringList{"Alpha beta", "Brand new"}
            << QStringList{} << QStringList{"Brand new"} << false;
        // A reference to the card's own title yields neither a reference nor a new card.
        QTest::newRow("self reference creates nothing")
            << "Selfish"
            << "I am [[Selfish]]"
            << ""
            << "^Selfish$"
            << "I am [[Selfish]]" << QStringList{} << QStringList{} << QStringList{} << false;
        // The earlier duplicate row may already have stored "Taken_" plus the same time, so the
        // pattern also admits a further ":" and two digits after it.
        QTest::newRow("a settled title taken too")
            << "Taken"
            << "third"
            << ""
            << "^Taken_TIME(:\\d\\d)?$"
            << "third" << QStringList{} << QStringList{} << QStringList{} << true;
    }

    // Enters each row's values through the screen, clicks Done and checks the toast, the stored
    // title, content, tags and references, each created child, and the final card count.
    void savingSettlesTitleContentReferencesAndTags() {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, pendingTag);
        QFETCH(QString, expectedTitlePattern);
        QFETCH(QString, expectedContent);
        QFETCH(QStringList, expectedReferences);
        QFETCH(QStringList, expectedTags);
        QFETCH(QStringList, createdTitles);
        QFETCH(bool, toldSavedAs);

        // Taken before the save, so the last check can expect this card plus its created children.
        const int before = GlobalState::instance().cardCount();
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        typeInto("titleField", title);
        // Set whole, as a paste would: typed brackets would pair themselves.
        QQuickItem* contentEditor = m_app.findItem("contentEditor");
        QVERIFY(contentEditor);
        // Setting the text property also checks, on the next line, that a QML write reaches the
        // controller's content.
        contentEditor->setProperty("text", content);
        QCOMPARE(editor->content(), content);
        typeInto("tagInputField", pendingTag);

        // Every toast text is collected as it changes, since afterwards only the current toastText
        // can be read.
        QStringList toasts;
        const QMetaObject::Connection toastWatch =
            connect(&UiMessages::instance(), &UiMessages::toastChanged, this,
                    [&toasts] { toasts.append(UiMessages::instance().toastText()); });
        // The spy is in place before the click, so an emission during the click is caught.
        QSignalSpy saved(editor, &EditedCardController::savedCard);
        m_app.click(m_app.findItem("doneButton"));
        // The signal may come during the click: a wait for the next one would sit out its timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 10000);
        // Disconnected before returning, because the lambda holds a reference to the local toasts
        // list.
        disconnect(toastWatch);
        // The first argument of the first emission is the saved MetaCard.
        const auto card = saved.first().first().value<MetaCard>();
        // The "Saved as" toast must appear exactly in the rows that expect it.
        QCOMPARE(toasts.contains(QStringLiteral("Saved as \"%1\"").arg(card.title())), toldSavedAs);
        // A finished save leaves the editor and returns to the layout screen.
        QVERIFY(m_app.waitForScreen("layout"));

        // The humanized time of the save (the minute may have turned).
        const QDateTime now = QDateTime::currentDateTime();
        // TIME becomes an alternation of the current and the previous minute, both regex-escaped;
        // "^Taken_TIME$" turns into "^Taken_(now|a minute ago)$" with the two humanized strings in
        // place of those words.
        const QString pattern =
            QString(expectedTitlePattern)
                .replace("TIME", "(" + QRegularExpression::escape(humanizedTime(now)) + "|" +
                                     QRegularExpression::escape(humanizedTime(now.addSecs(-60))) +
                                     ")");
        QVERIFY2(QRegularExpression(pattern).match(card.title()).hasMatch(),
                 qPrintable(card.title()));

        // Reads the card back from the database, which is what the content, tag and reference
        // checks compare against.
        const auto stored = await(repository().retrieveMetaCardById(card.id()));
        QVERIFY(stored);
        QCOMPARE(stored->content(), expectedContent);
        QCOMPARE(stored->tags(), expectedTags);
        QStringList references;
        for (const MetaCard& reference : stored->references())
            references.append(reference.title());
        references.sort();
        QCOMPARE(references, expectedReferences);
        // Each created child has the saved card as its only parent, and its creation time is
        // earlier than the saved card's.
        for (const QString& created : createdTitles) {
            const MetaCard child = await(repository().retrieveMetaCardByTitle(created));
            QCOMPARE(child.from().size(), 1);
            QCOMPARE(child.from().first().id(), card.id());
            QVERIFY(child.createdAt() < stored->createdAt());
        }
        // Polled, as the window's count updates only after the save has been stored.
        QVERIFY(m_app.waitForCardCount(before + 1 + int(createdTitles.size())));
    }

    void typedBracketsOpenNarrowAndCloseTheSuggestions() {
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        focusContent();
        type("x ");
        // A single "[" neither opens the list nor pairs into a reference.
        QTest::keyClick(m_app.window(), '[');
        QVERIFY(!editor->showReferenceSuggestions());
        QTest::keyClick(m_app.window(), '[');
        // The second "[" pairs into "[[]]", and the caret sits between the pairs: "x " is 2
        // characters, "[[" adds 2, so it is at 4.
        QCOMPARE(editor->content(), QStringLiteral("x [[]]"));
        QCOMPARE(editor->selection(), TextSelection::collapsed(4));
        QVERIFY(editor->showReferenceSuggestions());
        // The empty query lists many more cards than fit, so the list stops at 20; polled because
        // suggestions arrive after the query runs.
        QTRY_COMPARE(editor->referenceSuggestions().size(), 20);
        QQuickItem* suggestions = m_app.findItem("referenceSuggestions");
        QVERIFY(suggestions);
        QVERIFY(suggestions->isVisible());

        // The typed text lands between the brackets and narrows the list to the one title matching
        // "a be".
        type("a be");
        QTRY_COMPARE(editor->referenceSuggestions(), QStringList{"Alpha beta"});

        // Moving past the closing brackets closes the list.
        QTest::keyClick(m_app.window(), Qt::Key_End);
        // Checked at once, with no polling, after the End key has moved the caret past the closing
        // brackets.
        QVERIFY(!editor->showReferenceSuggestions());
        leaveAndDiscard();
    }

    void pastedBracketsDoNotPair() {
        EditedCardController* editor = openAdd();
        focusContent();
        auto* field = m_app.findItem("contentEditor");
        QVERIFY(field);
        // Inserted through the field's own insert method, the way a paste arrives, rather than as
        // key presses.
        QVERIFY(QMetaObject::invokeMethod(field, "insert", Q_ARG(int, 0), Q_ARG(QString, "[[")));
        QCOMPARE(editor->content(), QStringLiteral("[["));
        // The pasted text stays "[[", with no pairing and no suggestion list.
        QVERIFY(!editor->showReferenceSuggestions());
        leaveAndDiscard();
    }

    void choosingASuggestionFillsTheReference() {
        EditedCardController* editor = openAdd();
        focusContent();
        // Typing "[[" pairs into "see [[]]", and "lpha" then lands between the brackets.
        type("see [[");
        type("lpha");
        QTRY_COMPARE(editor->referenceSuggestions(), QStringList{"Alpha beta"});
        // Keyboard: Enter takes the highlighted row.
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        // The chosen title replaces the typed query and the caret goes past the closing pair: 4
        // for "see ", 2 for "[[", 10 for the title and 2 for "]]" make 18.
        QCOMPARE(editor->content(), QStringLiteral("see [[Alpha beta]]"));
        QCOMPARE(editor->selection(), TextSelection::collapsed(18));
        QVERIFY(!editor->showReferenceSuggestions());
        auto* field = m_app.findItem("contentEditor");
        QVERIFY(field);
        // The QML field shows the same text and caret as the controller, so the choice reached
        // both.
        QCOMPARE(field->property("text").toString(), editor->content());
        QCOMPARE(field->property("cursorPosition").toInt(), 18);
        leaveAndDiscard();
    }

    void lineKeysMoveTheCaret() {
        EditedCardController* editor = openAdd();
        focusContent();
        type("one");
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        type("two");
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        type("three");
        auto* field = m_app.findItem("contentEditor");
        QVERIFY(field);
        // With "one\ntwo\nthree", position 5 lies inside "two", which spans 4 to 6.
        field->setProperty("cursorPosition", 5); // inside "two"
        QTest::keyClick(m_app.window(), Qt::Key_E, Qt::ControlModifier);
        // Ctrl+E goes to the end of the line, 7, just before the newline rather than past it.
        QCOMPARE(editor->selection(), TextSelection::collapsed(7));
        // Ctrl+A goes back to the start of the same line, 4.
        QTest::keyClick(m_app.window(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(editor->selection(), TextSelection::collapsed(4));
        field->setProperty("cursorPosition", 10); // inside "three", the last line
        QTest::keyClick(m_app.window(), Qt::Key_E, Qt::ControlModifier);
        // On the last line there is no newline, so the end of the line is the end of the text, 13.
        QCOMPARE(editor->selection(), TextSelection::collapsed(13));
        QCOMPARE(field->property("cursorPosition").toInt(), 13);
        field->setProperty("cursorPosition", 2);
        QTest::keyClick(m_app.window(), Qt::Key_A, Qt::ControlModifier);
        // On the first line, the start of the line is position 0.
        QCOMPARE(editor->selection(), TextSelection::collapsed(0));
        leaveAndDiscard();
    }

    void undoAndRedoRestoreTextAndSelection() {
        EditedCardController* editor = openAdd();
        focusContent();
        type("abc");
        QVERIFY(editor->undoable());
        QQuickItem* undoButton = m_app.findItem("undoButton");
        QVERIFY(undoButton);
        // Polled, because the button's enabled state follows undoable only after the UI updates.
        QTRY_VERIFY(undoButton->isEnabled());
        // Each key press is its own undo step, so one undo removes only the "c".
        QTest::keyClick(m_app.window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->content(), QStringLiteral("ab"));
        QCOMPARE(editor->selection(), TextSelection::collapsed(2));
        auto* field = m_app.findItem("contentEditor");
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), QStringLiteral("ab"));
        QVERIFY(editor->redoable());
        // Ctrl+Shift+Z redoes, bringing back "abc" with the caret after it.
        QTest::keyClick(m_app.window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->content(), QStringLiteral("abc"));
        QCOMPARE(editor->selection(), TextSelection::collapsed(3));
        // The app bar's buttons do the same; the title is left alone.
        typeInto("titleField", "Kept");
        m_app.click(m_app.findItem("undoButton"));
        QCOMPARE(editor->content(), QStringLiteral("ab"));
        QCOMPARE(editor->title(), QStringLiteral("Kept"));
        m_app.click(m_app.findItem("redoButton"));
        QCOMPARE(editor->content(), QStringLiteral("abc"));
        leaveAndDiscard();
    }

    void toolbarInsertsMarkupAtTheCaret() {
        EditedCardController* editor = openAdd();
        focusContent();
        type("ab");
        // tryFindItem returns null until the toolbar exists, so the loop waits for it to appear.
        QTRY_VERIFY(m_app.tryFindItem("insertBold")); // the toolbar fades in
        m_app.click(m_app.findItem("insertBold"));
        // Bold inserts an empty pair "****" at the caret and puts the caret between the marks, at
        // 4.
        QCOMPARE(editor->content(), QStringLiteral("ab****"));
        QCOMPARE(editor->selection(), TextSelection::collapsed(4));
        QQuickItem* contentEditor = m_app.findItem("contentEditor");
        QVERIFY(contentEditor);
        // After a toolbar click the content editor still has the focus, so typing can go on.
        QVERIFY(contentEditor->hasActiveFocus());
        // The list markup "\n* " is inserted at the caret, between the bold marks, giving "ab**\n*
        // **".
        m_app.click(m_app.findItem("insertList"));
        QCOMPARE(editor->content(), QStringLiteral("ab**\n* **"));
        leaveAndDiscard();
    }

    void leavingKeepsTheUnsavedNewCard() {
        EditedCardController* editor = openAdd();
        typeInto("titleField", "Unfinished");
        focusContent();
        type("half a thought");
        // The tag is added through the controller directly, to check that tags are restored along
        // with the text.
        editor->addTag("draft");
        // Back, without saving or discarding, leaves the unsaved new card in the editing cache.
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen("layout"));

        // Passing false keeps the cache, so the add screen reopens with the draft.
        editor = openAdd(false);
        QCOMPARE(editor->title(), QStringLiteral("Unfinished"));
        QCOMPARE(editor->content(), QStringLiteral("half a thought"));
        QCOMPARE(editor->tags(), QStringList{"draft"});
        QQuickItem* titleField = m_app.findItem("titleField");
        QQuickItem* contentEditor = m_app.findItem("contentEditor");
        QVERIFY(titleField && contentEditor);
        QCOMPARE(titleField->property("text").toString(), QStringLiteral("Unfinished"));
        // With content restored, the caret goes to the content.
        QTRY_VERIFY(contentEditor->hasActiveFocus());
        leaveAndDiscard();
    }

    // Opening an existing card shows "Edit"; its stored content "first" is shown with "\n\n"
    // appended.
    void editingAnExistingCardShowsEditAndAppendsRoom() {
        Navigation::instance().backToHome();
        Navigation::instance().toEditCardScreenFor(m_ids.value("Alpha beta"));
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        EditedCardController* editor = currentEditor();
        QVERIFY(!editor->isNew());
        QQuickItem* editTitle = m_app.findItem("editTitle");
        QVERIFY(editTitle);
        QCOMPARE(editTitle->property("text").toString(), QStringLiteral("Edit"));
        QCOMPARE(editor->content(), QStringLiteral("first\n\n"));
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen("layout"));
    }

    void parentSuggestionsLeaveOutTheCardAndItsParents() {
        // An empty card id with "Filler 1" as the parent opens a new card that already has that
        // parent.
        Navigation::instance().toEditCardScreenFor({}, m_ids.value("Filler 1"));
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        EditedCardController* editor = currentEditor();
        QCOMPARE(editor->parents(), QStringList{"Filler 1"});
        editor->setParentText("Filler 1");
        // "Filler 1" and "Filler 10".."Filler 19" match; the parent itself is left out.
        QTRY_COMPARE(editor->parentSuggestions().size(), 10);
        QVERIFY(!editor->parentSuggestions().contains("Filler 1"));
        // Choosing a suggestion adds it as a second parent and clears the parent input text.
        editor->chooseParentSuggestion(0);
        QCOMPARE(editor->parents().size(), 2);
        QVERIFY(editor->parentText().isEmpty());
        leaveAndDiscard();
    }

    void tagInputAddsSuggestsAndRemovesTags() {
        EditedCardController* editor = openAdd();
        QQuickItem* field = m_app.findItem("tagInputField");
        QVERIFY(field);
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Tag"));
        field->forceActiveFocus();
        // Focusing the field changes its placeholder from "Tag" to "Input tag"; polled, as the
        // change follows the focus.
        QTRY_COMPARE(field->property("placeholderText").toString(), QStringLiteral("Input tag"));

        // Enter submits the typed text as a tag and clears the input.
        type(" maths ");
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        // The surrounding blanks of " maths " are trimmed before it becomes a tag.
        QCOMPARE(editor->tags(), QStringList{"maths"});
        QVERIFY(editor->tagText().isEmpty());
        QCOMPARE(field->property("text").toString(), QString());
        // Polled, because the chip for the new tag is built after the tag list changes.
        QTRY_COMPARE(m_app.findItems("tagChip").size(), 1);

        // Suggestions come from the stored tags, without the card's own.
        await(repository().database().transaction([](DbSession& s) {
            MetaCardRepository::createOrUpdateMetaCard(
                s, MetaCard(MetaCard::Init{.title = "Tag source", .tags = {"music", "museum"}}));
        }));
        type("mu");
        // Both stored tags starting with "mu" are offered, in alphabetical order.
        QTRY_COMPARE(editor->tagSuggestions(), (QStringList{"museum", "music"}));
        QTRY_COMPARE(m_app.findItems("suggestion").size(), 2);
        QTest::keyClick(m_app.window(), Qt::Key_Down);
        // Down and then Enter take "museum", the first row, and clear the input.
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QCOMPARE(editor->tags(), (QStringList{"maths", "museum"}));
        QVERIFY(editor->tagText().isEmpty());

        // The chip's clear mark removes the tag.
        QTRY_COMPARE(m_app.findItems("tagChip").size(), 2);
        // Laid out side by side once the row has been polished.
        QTRY_VERIFY(m_app.findItems("tagChip").first()->x() !=
                    m_app.findItems("tagChip").last()->x());
        // Finds the chip by its name property; the loop stops after the click, since the chips
        // found beforehand may no longer exist.
        for (QQuickItem* chip : m_app.findItems("tagChip")) {
            if (chip->property("name").toString() == QLatin1String("maths")) {
                m_app.click(chip); // the chips are built anew
                break;
            }
        }
        QCOMPARE(editor->tags(), QStringList{"museum"});

        // Leaving the input with text in it adds that text too.
        field->forceActiveFocus();
        type("late");
        // Moving the focus to the title field is what commits "late"; polled, since the commit
        // follows the focus change.
        focus("titleField");
        QTRY_COMPARE(editor->tags(), (QStringList{"museum", "late"}));
        leaveAndDiscard();
    }

    // Focusing an empty tag or parent input offers the recent ones at once.
    void emptyInputsSuggestOnFocus() {
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        // "kept" is added first so the list offered on focus can be checked to leave it out.
        editor->addTag("kept");
        // Before the input has focus, nothing is suggested.
        QVERIFY(editor->tagSuggestions().isEmpty());
        focus("tagInputField");
        // "seeded" comes from the tags of the "Seed tags" card.
        QTRY_VERIFY(editor->tagSuggestions().contains("seeded"));
        QVERIFY(!editor->tagSuggestions().contains("kept"));
        QTRY_VERIFY(listShown("tagInputSuggestions"));
        // Choosing one leaves it out of the list offered next.
        editor->chooseTagSuggestion("seeded");
        QTRY_VERIFY(!editor->tagSuggestions().contains("seeded"));
        QVERIFY(editor->tags().contains("seeded"));

        focus("parentInputField");
        // With an empty parent query, the list is full at its limit of 20.
        QTRY_COMPARE(editor->parentSuggestions().size(), 20);
        // Moving the focus to the parent input closes the tag list.
        QTRY_VERIFY(!listShown("tagInputSuggestions"));
        const QString first = editor->parentSuggestions().first();
        editor->chooseParentSuggestion(0);
        QCOMPARE(editor->parents(), QStringList{first});
        // After a choice, the list is offered again without the chosen card.
        QTRY_VERIFY(!editor->parentSuggestions().isEmpty() &&
                    !editor->parentSuggestions().contains(first));
        // Leaving the input closes the list.
        focus("titleField");
        QTRY_VERIFY(editor->parentSuggestions().isEmpty());
        leaveAndDiscard();
    }

    // Escape closes what is open first and leaves the screen only afterwards.
    void escapeClosesSuggestionsBeforeLeaving_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("tag suggestions") << "tagInputSuggestions";
        QTest::newRow("parent suggestions") << "parentInputSuggestions";
        QTest::newRow("reference suggestions") << "referenceSuggestions";
    }
    // For each row, opens one list, presses Escape once to close it and checks that the route is
    // still the editor, then presses Escape again to leave.
    void escapeClosesSuggestionsBeforeLeaving() {
        QFETCH(QString, list);
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        if (list == QLatin1String("referenceSuggestions")) {
            focusContent();
            // Typing "[[" pairs the brackets and opens the reference list, as in
            // typedBracketsOpenNarrowAndCloseTheSuggestions.
            type("[[");
        } else {
            focus(list == QLatin1String("tagInputSuggestions") ? "tagInputField"
                                                               : "parentInputField");
        }
        QTRY_VERIFY(listShown(list));
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!listShown(list));
        // A short pause, so that a leave set off by the first Escape would have shown in the route
        // checked next.
        QTest::qWait(50);
        QCOMPARE(Navigation::instance().currentRoute(), QStringLiteral("/edit_card"));
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        QVERIFY(m_app.waitForScreen("layout"));
        // This case leaves through Escape instead of leaveAndDiscard, so it drops the cached draft
        // itself by storing an empty card as the cache.
        repository().saveToStorage(MetaCard(), true);
    }

    // Tag and parent chips wrap onto further lines inside the input's width,
    // and the field keeps room to type after them.
    void chipsWrapWithinTheInput() {
        // A narrow window, so twelve long tags and six parents cannot fit on one line.
        m_app.resize(400);
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        for (int i = 0; i < 12; ++i)
            editor->addTag(QStringLiteral("a rather long tag %1").arg(i));
        // Each choice drops the chosen card from the next list, so the six parents are six
        // different fillers.
        for (int i = 0; i < 6; ++i) {
            editor->setParentText(QStringLiteral("Filler"));
            QTRY_VERIFY(!editor->parentSuggestions().isEmpty());
            editor->chooseParentSuggestion(0);
        }
        QCOMPARE(editor->parents().size(), 6);
        for (const char* input : {"tagInput", "parentInput"}) {
            QQuickItem* box = m_app.findItem(input);
            QVERIFY(box);
            // Each input's text field is named after the input with "Field" appended.
            QQuickItem* field = m_app.findItem(QByteArray(input) + "Field");
            QVERIFY(field);
            const char* chipName = QByteArray(input) == "tagInput" ? "tagChip" : "parentChip";
            QTRY_COMPARE(m_app.findItems(chipName).size(),
                         QByteArray(input) == "tagInput" ? 12 : 6);
            // The last chip lower than the first shows that the chips have wrapped.
            QTRY_VERIFY(m_app.findItems(chipName).last()->y() >
                        m_app.findItems(chipName).first()->y());
            qreal lowest = 0;
            for (QQuickItem* chip : m_app.findItems(chipName)) {
                // Half a pixel of slack allows for fractional layout widths.
                QVERIFY2(chip->x() + chip->width() <= box->width() + 0.5, input);
                lowest = qMax(lowest, chip->y());
            }
            // The text field keeps at least 100 of width, stays inside the box and sits no higher
            // than the lowest row of chips.
            QVERIFY(field->width() >= 100);
            QVERIFY(field->x() + field->width() <= box->width() + 0.5);
            QVERIFY(field->y() >= lowest);
            QVERIFY(box->height() > 64);
        }
        leaveAndDiscard();
        // Restores the width the other cases use.
        m_app.resize(700);
    }

    // The search button searches the reference at the caret; back from the
    // search, the reference's suggestions open again after a pause.
    void searchButtonSearchesTheReferenceAtTheCaret() {
        EditedCardController* editor = openAdd();
        QVERIFY(editor);
        focusContent();
        type("see [[");
        type("Alp");
        QVERIFY(editor->showReferenceSuggestions());
        m_app.click(m_app.findItem("searchButton"));
        QVERIFY(m_app.waitForScreen("searchScreen"));
        // The search screen receives the reference's query at the caret, "Alp", as its arguments.
        QCOMPARE(m_app.currentScreen()->property("arguments").toString(), QStringLiteral("Alp"));
        // Going to the search closes the reference list.
        QVERIFY(!editor->showReferenceSuggestions());

        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        // Checked right after coming back, before the pause has passed.
        QVERIFY(!editor->showReferenceSuggestions()); // not before the pause
        // Polled, so the list is expected to reopen some time after the return.
        QTRY_VERIFY(editor->showReferenceSuggestions());
        QTRY_COMPARE(editor->referenceSuggestions(), QStringList{"Alpha beta"});

        // With no reference at the caret the query is empty and nothing reopens.
        QTest::keyClick(m_app.window(), Qt::Key_End);
        // After End and " x", the caret sits outside any reference, so the list stays shut.
        type(" x");
        QVERIFY(!editor->showReferenceSuggestions());
        m_app.click(m_app.findItem("searchButton"));
        QVERIFY(m_app.waitForScreen("searchScreen"));
        // With no reference at the caret, the search receives an empty query.
        QCOMPARE(m_app.currentScreen()->property("arguments").toString(), QString());
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        // Gives a reopen time to happen, before checking that none did.
        QTest::qWait(700);
        QVERIFY(!editor->showReferenceSuggestions());
        leaveAndDiscard();
    }

    void doneFromAddChildShowsTheNewCardInPlaceOfTheEditor() {
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen("layout"));
        Navigation::instance().toCardViewScreenById(m_ids.value("Alpha beta"));
        QVERIFY(m_app.waitForScreen("cardViewScreen"));
        // Adding a child from a card's view opens the editor with that card as the only parent.
        m_app.click(m_app.findItem("addChildButton"));
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        EditedCardController* editor = currentEditor();
        QCOMPARE(editor->parents(), QStringList{"Alpha beta"});
        typeInto("titleField", "Offspring");
        m_app.click(m_app.findItem("doneButton"));
        QVERIFY(m_app.waitForScreen("cardViewScreen"));
        // The editor's route is replaced by the new card's view, so the stack holds the home, the
        // parent's view and the child's view.
        QTRY_COMPARE(Navigation::instance().routes(),
                     (QStringList{"/", "/card_view", "/card_view"}));
        // The current screen's controller is showing the new card, "Offspring".
        QCOMPARE(m_app.currentScreen()->property("controller").value<QObject*>()->property("title"),
                 QVariant("Offspring"));
        // Back returns to the parent's view, not to the editor.
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen("cardViewScreen"));
        QCOMPARE(Navigation::instance().routes(), (QStringList{"/", "/card_view"}));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen("layout"));
    }

    // Each row optionally changes the open card through the CLI before the save, then states
    // whether the save should produce a separate card and what the original card's content should
    // be afterwards.
    void anEditOfACardChangedElsewhereIsKeptBesideIt_data() {
        QTest::addColumn<QStringList>("command"); // lumidex-cli's, "ID" for the card's id
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("storedContent"); // the card's own row after the save
        QTest::newRow("edited by another process")
            << QStringList{"edit", "ID", "--content", "written elsewhere"} << true
            << "written elsewhere";
        // A card moved to the trash is no longer found by id, so an empty string is expected for
        // its content.
        QTest::newRow("moved to the trash by another process")
            << QStringList{"delete", "ID"} << true << "";
        QTest::newRow("not changed") << QStringList{} << false << "the user's edit";
    }
    // Opens a fresh card in the editor, lets the CLI change or delete it in the same database,
    // then saves an edit and checks where that edit went.
    void anEditOfACardChangedElsewhereIsKeptBesideIt() {
        QFETCH(QStringList, command);
        QFETCH(bool, separate);
        QFETCH(QString, storedContent);
        // The data tag is added to the title, so each row creates its own card.
        const QString title = QStringLiteral("Contested ") + QTest::currentDataTag();
        const MetaCard card = m_app.createCards({{title, "as opened"}}).first();
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen("layout"));
        // Waits until the new card is in the window's list before opening it for editing.
        QTRY_VERIFY(GlobalState::metaCards().findById(card.id()));
        Navigation::instance().toEditCardScreenFor(card.id());
        QVERIFY(m_app.waitForScreen("editCardScreen"));
        EditedCardController* editor = currentEditor();
        QVERIFY(editor);

        if (!command.isEmpty()) {
            // "ID" in the command is replaced by the opened card's id.
            command.replaceInStrings(QStringLiteral("ID"), card.id());
            // The CLI runs with a throwaway home directory, which is removed when cliHome goes out
            // of scope.
            QTemporaryDir cliHome;
            const CliResult r =
                runCli(cliHome.path(),
                       QStringList{QStringLiteral("--db"), m_app.database().path()} + command);
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QQuickItem* contentEditor = m_app.findItem("contentEditor");
        QVERIFY(contentEditor);
        contentEditor->setProperty("text", QStringLiteral("the user's edit"));
        QSignalSpy saved(editor, &EditedCardController::savedCard);
        m_app.click(m_app.findItem("doneButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!saved.isEmpty(), 10000);
        const auto result = saved.first().first().value<MetaCard>();

        // Only when the card was changed elsewhere does the edit come back under a different id.
        QCOMPARE(result.id() != card.id(), separate);
        const auto mine = await(repository().retrieveMetaCardById(result.id()));
        QVERIFY(mine);
        QCOMPARE(mine->content(), QStringLiteral("the user's edit"));
        const auto theirs = await(repository().retrieveMetaCardById(card.id()));
        // A missing card reads as an empty string, which matches the trashed row.
        QCOMPARE(theirs ? theirs->content() : QString(), storedContent);
        if (separate) {
            // The toast names the title under which the separate copy was saved.
            QTRY_COMPARE(UiMessages::instance().toastText(),
                         QStringLiteral("The card was changed elsewhere; your edit was saved as "
                                        "\"%1\"")
                             .arg(result.title()));
            // Both versions are in the window's list.
            QTRY_VERIFY(GlobalState::metaCards().findById(result.id()));
        }
        // The save ends back on the layout screen in every row.
        QVERIFY(m_app.waitForScreen("layout"));
    }

private:
    MetaCardRepository& repository() {
        // The repository the app itself uses, looked up through the registry.
        return ServiceRegistry::instance().find<MetaCardRepository>();
    }

    EditedCardController* currentEditor() {
        QQuickItem* screen = m_app.currentScreen();
        // Returns null when no screen is open or when the screen's controller is not an editor.
        return screen ? qobject_cast<EditedCardController*>(
                            screen->property("controller").value<QObject*>())
                      : nullptr;
    }

    // Whether a suggestion list is open: the popups of the tag and parent
    // inputs live beside the visual tree, inside their field.
    bool listShown(const QString& name) const {
        // The reference list exists only while it is open, so finding it is enough.
        if (name == QLatin1String("referenceSuggestions"))
            return m_app.tryFindItem(name) != nullptr;
        // The field's name is derived from the list's name: "tagInputSuggestions" becomes
        // "tagInputField", and the popup is then looked up by name among that field's children.
        const QString field =
            QString(name).replace(QLatin1String("Suggestions"), QLatin1String("Field"));
        QQuickItem* item = m_app.tryFindItem(field);
        QObject* popup = item ? item->findChild<QObject*>(name) : nullptr;
        return popup && popup->property("visible").toBool();
    }

    // `fresh`: without the editing cache an earlier case may have left.
    EditedCardController* openAdd(bool fresh = true) {
        // A failed case may have left a screen open.
        Navigation::instance().backToHome();
        // Returns null when a screen fails to appear, and callers check for that with QVERIFY.
        if (!m_app.waitForScreen("layout"))
            return nullptr;
        QTest::qWait(50); // the closed editor's last cache write
        // Storing an empty card as the editing cache drops any draft an earlier case left.
        if (fresh)
            repository().saveToStorage(MetaCard(), true);
        m_app.click(m_app.findItem("addButton"));
        if (!m_app.waitForScreen("editCardScreen"))
            return nullptr;
        // Let the opening focus settle before typing.
        QTest::qWait(150);
        return currentEditor();
    }

    // One key press per character, as typing does.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
    }

    // Gives the field the focus without waiting for it to land.
    void focus(const char* objectName) {
        if (QQuickItem* field = m_app.findItem(objectName))
            field->forceActiveFocus();
    }

    void focusContent() {
        QQuickItem* field = m_app.findItem("contentEditor");
        QVERIFY(field);
        field->forceActiveFocus();
        // Unlike focus, this waits until the content editor really has the focus before typing
        // begins.
        QTRY_VERIFY(field->hasActiveFocus());
    }

    void typeInto(const char* objectName, const QString& text) {
        QQuickItem* field = m_app.findItem(objectName);
        QVERIFY(field);
        field->forceActiveFocus();
        // Select all followed by Delete clears the field, so an empty text leaves it empty, as the
        // empty-title row needs.
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        QTest::keyClick(m_app.window(), Qt::Key_Delete);
        type(text);
    }

    // Leaves the editor and forgets its cache, so each case starts afresh.
    void leaveAndDiscard() {
        // When an editor is open, its editing cache is flushed and the controller is cleaned
        // before the screen is left.
        if (EditedCardController* editor = currentEditor()) {
            editor->flushEditingCache();
            editor->clean();
        }
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen("layout"));
        // After reaching home, an empty card is stored as the cache, so the next openAdd starts
        // with no draft.
        repository().saveToStorage(MetaCard(), true);
    }

    // One running application shared by every case, from initTestCase to the end.
    AppHarness m_app;
    // Card ids by title, filled only from the cards made in initTestCase.
    QHash<QString, QString> m_ids;
};

LUMIDEX_APP_TEST_MAIN(TestAppCardEditor)
#include "tst_app_card_editor.moc"
