/*
 * Holds one card editor's state and mirrors the QML content field. fieldChanged and setField
 * update the field model, the card and the undo history through contentListener, which also keeps
 * the "[[" reference suggestions in step with the caret. Every change to the card goes through
 * cardEdited, which marks the editing cache dirty and restarts a single-shot timer, so a burst of
 * edits reaches storage in one write. Suggestion queries are asynchronous: each reply carries a
 * ticket and is dropped if a newer query was started. saveToDatabase hands the card to saveCard
 * and then either clears the cache or flushes it when the save fails.
 */
#include "EditedCardController.h"

#include "app/cards/CardTile.h"
#include "app/preferences/Messages.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/editing/SaveCard.h"
#include "core/markup/EditActions.h"
#include "core/model/TextUtil.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/services/BackupRequests.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QDateTime>

namespace lumidex {

namespace {

// The editing cache is rewritten on every change, but a burst of keystrokes
// reaches the settings file once.
constexpr int cacheDelayMs = 300;

QString trimmed(const QString& text) {
    return text.trimmed();
}

} // namespace

// Looks up the MetaCardRepository in the service registry, so QML can create the controller
// without arguments.
EditedCardController::EditedCardController(QObject* parent)
    : EditedCardController(ServiceRegistry::instance().find<MetaCardRepository>(), parent) {}

EditedCardController::EditedCardController(MetaCardRepository& cards, QObject* parent)
    : QObject(parent), m_cards(cards) {
    // Every cardEdited restarts this timer. With 300 ms, keystrokes 100 ms apart lead to one
    // flush, 300 ms after the last one.
    m_cacheTimer.setSingleShot(true);
    m_cacheTimer.setInterval(cacheDelayMs);
    connect(&m_cacheTimer, &QTimer::timeout, this, &EditedCardController::flushEditingCache);
}

// Only writes if an edit is still pending, because flushEditingCache returns early when the cache
// is clean.
EditedCardController::~EditedCardController() {
    // Leaving the editor keeps what was written.
    flushEditingCache();
}

// The editor starts only once. Later assignments, and values that are not EditScreenArguments, are
// ignored.
void EditedCardController::setArguments(const QVariant& arguments) {
    if (m_started || !arguments.canConvert<EditScreenArguments>())
        return;
    start(arguments.value<EditScreenArguments>());
}

void EditedCardController::start(const EditScreenArguments& arguments) {
    m_started = true;
    // History recording is stopped while the initial text is set and restarted once the snapshot
    // below matches it, so opening the editor adds no undo step.
    m_history.clear();
    m_history.stop();
    m_arguments = arguments;
    if (m_arguments.metaCard) {
        m_card = m_arguments.metaCard->clone();
        // Remembers the stored version this edit starts from. saveToDatabase compares against it
        // to detect a concurrent change.
        m_basedOn = CardVersion::of(*m_arguments.metaCard);
    }
    // A cached draft can replace the card just cloned; the field is filled only after this.
    loadFromStorage();
    if (isAddWithFrom())
        m_card.setFrom(m_arguments.from);
    QString text = m_card.content();
    // An existing card opens with two line breaks after its content. The caret still starts at 0.
    if (m_arguments.metaCard)
        text += QStringLiteral("\n\n");
    m_field.setText(text);
    m_field.setSelection(TextSelection::collapsed(0));
    m_snapshotCard = m_card.clone();
    m_history.start();
    emit cardChanged();
    emit fieldRequested(text, 0, 0);
}

void EditedCardController::loadFromStorage() {
    // A new card is looked up with timestamp 0. An existing card passes its updatedAt in
    // milliseconds, or 0 when it has none.
    const bool isAdd = !m_arguments.metaCard;
    const qint64 updatedAt =
        m_card.updatedAt() ? m_card.updatedAt()->toMSecsSinceEpoch() : qint64(0);
    std::optional<MetaCard> cached = m_cards.loadFromStorage(isAdd ? 0 : updatedAt, isAdd);
    if (!cached)
        return;
    // A cached draft that belongs to a different card is ignored, and the clone made in start is
    // kept.
    if (!isAdd && cached->id() != m_card.id())
        return;
    m_card = *cached;
}

QStringList EditedCardController::parents() const {
    return titlesOf(m_card.from());
}

QStringList EditedCardController::parentSuggestions() const {
    return titlesOf(m_parentSuggestions);
}

QString EditedCardController::titleHint() const {
    return humanizedTime(QDateTime::currentDateTime());
}

// ---- the editing cache -------------------------------------------------------

void EditedCardController::cardEdited() {
    emit cardChanged();
    m_cacheDirty = true;
    m_cacheTimer.start();
}

void EditedCardController::flushEditingCache() {
    m_cacheTimer.stop();
    if (!m_cacheDirty)
        return;
    m_cacheDirty = false;
    // The second argument is true for a new card, the same flag loadFromStorage reads the cache
    // with.
    m_cards.saveToStorage(m_card, !m_arguments.metaCard);
}

void EditedCardController::clean() {
    m_cacheTimer.stop();
    m_cacheDirty = false;
    // Overwrites the cache with an empty card under the new-card flag and drops any pending timed
    // flush.
    m_cards.saveToStorage(MetaCard(), true);
}

// ---- editing -------------------------------------------------------------------

void EditedCardController::onTitleChanged(const QString& title) {
    // Stops an unchanged title from dirtying the cache.
    if (title == m_card.title())
        return;
    m_card.setTitle(title);
    cardEdited();
}

void EditedCardController::onContentChanged(const QString& text) {
    // Keeps the field model, the card content and the cache in step for every text change.
    m_field.setText(text);
    m_card.setContent(text);
    cardEdited();
}

void EditedCardController::fieldChanged(const QString& text, int baseOffset, int extentOffset,
                                        bool composing) {
    // A call that repeats the current text and selection does nothing. A selection-only change
    // still reaches contentListener, so the suggestions follow the caret.
    const bool textChanged = text != m_field.text();
    const TextSelection selection{baseOffset, extentOffset};
    if (!textChanged && selection == m_field.selection())
        return;
    m_field.setSelection(selection);
    if (textChanged)
        onContentChanged(text);
    contentListener(composing);
    // Auto-closing "[[" is attempted only for committed text, not during input-method composition.
    if (textChanged && !composing)
        insertPairReferenceIfPossible();
}

void EditedCardController::contentListener(bool composing) {
    const QString& text = m_field.text();
    // Differences only in leading or trailing whitespace do not create an undo step. For example,
    // snapshot "ab" and text "ab " trim to the same string, so nothing is pushed, although the
    // snapshot still becomes "ab " below. The pushed entry is the state before the change.
    if (!composing && trimmed(m_snapshotCard.content()) != trimmed(text)) {
        logger().debug(QStringLiteral("his"),
                       {{"snapshot", m_snapshotCard.content()}, {"field", text}});
        m_history.push(m_snapshotCard, m_snapshotSelection);
        emit historyChanged();
    }
    m_card.setContent(text);
    // During composition the snapshot keeps the last committed state, so the composed word is
    // undone as one step.
    if (!composing) {
        m_snapshotCard = m_card.clone();
        m_snapshotSelection = m_field.selection();
    }
    // Suggestions only react while the panel is open. Moving the caret out of an open "[[" closes
    // the panel.
    if (!m_references.isOpen() || !m_field.selection().isValid())
        return;
    if (!reference_text::caretInsideOpenReference(text, m_field.selection().extentOffset)) {
        closeReferenceSuggestions();
        return;
    }
    refreshReferenceSuggestions();
}

void EditedCardController::refreshReferenceSuggestions() {
    const QString& text = m_field.text();
    const int extent = m_field.selection().extentOffset;
    const qsizetype open = reference_text::lastOpeningBefore(text, extent);
    if (open < 0) {
        closeReferenceSuggestions();
        return;
    }
    // The query is the text between the "[[" and the caret. For "see [[Alg" with the caret at 9,
    // open is 4 and name is mid(6, 3), which is "Alg".
    const QString name = text.mid(open + 2, extent - open - 2);
    logger().debug(QStringLiteral("reference fuzzyName"), {{"name", name}});
    const quint64 ticket = m_references.beginQuery();
    m_cards.listMetaCardsByFuzzyName(name)
        .then(this,
              [this, ticket](QList<MetaCard> cards) {
                  // m_references decides from the ticket whether this reply is still wanted; the
                  // signal is emitted only then.
                  if (m_references.deliver(ticket, std::move(cards)))
                      emit referenceSuggestionsChanged();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("reference suggestions not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
}

void EditedCardController::insertPairReferenceIfPossible() {
    const TextSelection selection = m_field.selection();
    // Skipped while suggestions are open. An invalid selection only updates m_lastSelection.
    if (!m_references.isOpen() && selection.isValid()) {
        if (!m_field.text().left(selection.start()).endsWith(QStringLiteral("[["))) {
            m_lastSelection = selection;
            return;
        }
        // The pair is closed only when the caret moved by exactly one character. Typing the second
        // "[" of "x[[" moves the base from 2 to 3 and inserts the right pair; pasting "[[" at once
        // moves it by 2 and does not.
        if (m_lastSelection && selection.baseOffset == m_lastSelection->baseOffset + 1)
            insertRightPairReference();
    }
    // Taken after a possible insertion, so it holds the selection that insertion left behind.
    m_lastSelection = m_field.selection();
}

// Changes made here are pushed to QML with fieldRequested. contentListener(false) then records the
// previous state in the history as a committed edit.
void EditedCardController::setField(const QString& text, TextSelection selection) {
    const bool textChanged = text != m_field.text();
    m_field.setSelection(selection);
    if (textChanged)
        onContentChanged(text);
    emit fieldRequested(text, selection.baseOffset, selection.extentOffset);
    contentListener(false);
}

template <class Action> void EditedCardController::runAction() {
    TextFieldValue value{m_field.text(), m_field.selection()};
    // An invalid selection is treated as a caret at the end of the text.
    if (!value.selection.isValid())
        value.selection = TextSelection::collapsed(int(value.text.size()));
    logger().debug(QStringLiteral("edit action"), {{"text", value.text}});
    // The action works on `value`; setField applies the text and selection the action leaves in
    // it.
    Action(value).execute();
    setField(value.text, value.selection);
}

void EditedCardController::insertBold() {
    runAction<InsertBoldAction>();
}
void EditedCardController::insertItalic() {
    runAction<InsertItalicAction>();
}
void EditedCardController::insertList() {
    runAction<InsertListAction>();
}
void EditedCardController::insertLatex() {
    runAction<InsertLatexAction>();
}

void EditedCardController::insertReference() {
    // Closing first resets the panel, and closing then reopening emits referenceSuggestionsChanged
    // even when it was already open.
    closeReferenceSuggestions();
    openReferenceSuggestions();
    runAction<InsertReferenceAction>();
}

void EditedCardController::insertRightPairReference() {
    closeReferenceSuggestions();
    openReferenceSuggestions();
    runAction<InsertRightPairReferenceAction>();
}

void EditedCardController::openReferenceSuggestions() {
    m_references.setOpen(true);
    emit referenceSuggestionsChanged();
}

void EditedCardController::undo() {
    if (!m_history.undoAble())
        return;
    // The history is given the current card and selection along with the undo request, and returns
    // the entry to show.
    const HistoryEntry entry = m_history.undo(m_card, m_field.selection());
    logger().debug(QStringLiteral("seleciton"),
                   {{"base", QString::number(entry.selection.baseOffset)},
                    {"extent", QString::number(entry.selection.extentOffset)}});
    applyHistoryEntry(entry);
}

void EditedCardController::redo() {
    if (!m_history.redoAble())
        return;
    const HistoryEntry entry = m_history.redo(m_card, m_field.selection());
    logger().debug(QStringLiteral("Redo"), {{"content", entry.card.content()}});
    applyHistoryEntry(entry);
}

// Only the content and its selection come back; title, tags and parents stay.
void EditedCardController::applyHistoryEntry(const HistoryEntry& entry) {
    // setField runs contentListener, which pushes to m_history; stop and start bracket that call.
    m_history.stop();
    setField(entry.card.content(), entry.selection);
    emit focusContentRequested();
    m_history.start();
    emit historyChanged();
}

void EditedCardController::jumpToStartOfLineByControlWithA() {
    if (!m_contentFocused || !m_field.selection().isValid())
        return;
    const QString& text = m_field.text();
    // Looks for the last line feed before the caret. For "ab\ncd" with the caret at 4, the line
    // feed is found at 2 and the caret moves to 3. With no line feed, -1 + 1 gives 0.
    const qsizetype lineFeed = text.lastIndexOf(QLatin1Char('\n'), m_field.selection().start() - 1);
    // A caret at 0 is handled apart, because a negative start index makes QString::lastIndexOf
    // search from the end of the string.
    const int caret = m_field.selection().start() == 0 ? 0 : int(lineFeed + 1);
    setField(text, TextSelection::collapsed(caret));
}

void EditedCardController::jumpToEndOfLineByControlWithE() {
    if (!m_contentFocused || !m_field.selection().isValid())
        return;
    const QString& text = m_field.text();
    // Searches from the extent. For "ab\ncd" with the extent at 1 the caret goes to 2; with no
    // later line feed it goes to the end of the text.
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), m_field.selection().extentOffset);
    setField(text, TextSelection::collapsed(int(lineFeed < 0 ? text.size() : lineFeed)));
}

// ---- focus ---------------------------------------------------------------------

void EditedCardController::setContentFocused(bool focused) {
    if (focused == m_contentFocused)
        return;
    m_contentFocused = focused;
    logger().debug(focused ? QStringLiteral("Register hotkeys")
                           : QStringLiteral("Unregister hotkeys"));
    emit focusChanged();
}

void EditedCardController::setTagFocused(bool focused) {
    if (focused == m_tagFocused)
        return;
    m_tagFocused = focused;
    // Leaving the tag input commits whatever was typed as a tag.
    if (!focused)
        submitTagText();
    // A focused input offers the recent tags before anything is typed.
    requestTagSuggestions();
    emit focusChanged();
}

void EditedCardController::setParentFocused(bool focused) {
    if (focused == m_parentFocused)
        return;
    m_parentFocused = focused;
    // Leaving the parent search discards its text; unfocused with empty text, the suggestions are
    // then cleared.
    if (!focused)
        setParentText({});
    requestParentSuggestions();
    emit focusChanged();
}

// ---- tags and parents --------------------------------------------------------

void EditedCardController::setTagText(const QString& text) {
    if (text == m_tagText)
        return;
    m_tagText = text;
    emit tagTextChanged();
    requestTagSuggestions();
}

void EditedCardController::setParentText(const QString& text) {
    if (text == m_parentText)
        return;
    m_parentText = text;
    emit parentTextChanged();
    requestParentSuggestions();
}

void EditedCardController::requestTagSuggestions() {
    // The counter grows on every call, including the one that clears the list, so any reply still
    // in flight from an earlier query is dropped at the ticket check.
    const quint64 ticket = ++m_tagQuery;
    // With the input unfocused and empty, no query is made and the list is emptied.
    if (!m_tagFocused && m_tagText.trimmed().isEmpty()) {
        m_tagSuggestions.clear();
        emit tagSuggestionsChanged();
        return;
    }
    // The query is sent the trimmed input together with the card's current tags.
    m_cards.listTagNamesByFuzzyName(m_tagText.trimmed(), m_card.tags())
        .then(this,
              [this, ticket](const QStringList& names) {
                  if (ticket != m_tagQuery)
                      return;
                  m_tagSuggestions = names;
                  emit tagSuggestionsChanged();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("tag suggestions not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
}

void EditedCardController::requestParentSuggestions() {
    const quint64 ticket = ++m_parentQuery;
    if (!m_parentFocused && m_parentText.trimmed().isEmpty()) {
        m_parentSuggestions.clear();
        emit parentSuggestionsChanged();
        return;
    }
    // Leaves out the card's current parents and the card itself from the candidates.
    QStringList exclude = m_card.fromIds();
    exclude.append(m_card.id());
    m_cards.listMetaCardsByFuzzyName(m_parentText.trimmed(), exclude)
        .then(this,
              [this, ticket](const QList<MetaCard>& cards) {
                  if (ticket != m_parentQuery)
                      return;
                  m_parentSuggestions = cards;
                  emit parentSuggestionsChanged();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("parent suggestions not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
}

void EditedCardController::addTag(const QString& name) {
    const QStringList before = m_card.tags();
    m_card.addTag(name);
    // Marks the card edited only if its tag list actually changed, so a name the card did not take
    // causes no cache write.
    if (m_card.tags() != before) {
        cardEdited();
        requestTagSuggestions();
    }
}

void EditedCardController::removeTag(const QString& name) {
    // Unlike addTag, this marks the card edited even when the tag was absent.
    m_card.removeTag(name);
    cardEdited();
    requestTagSuggestions();
}

void EditedCardController::chooseTagSuggestion(const QString& name) {
    setTagText({});
    addTag(name);
    m_cards.touchTagRow(name);
}

void EditedCardController::submitTagText() {
    const QString text = m_tagText;
    setTagText({});
    addTag(text);
}

void EditedCardController::chooseParentSuggestion(int index) {
    // Out-of-range indexes are ignored. The index refers to the suggestion list as last delivered.
    if (index < 0 || index >= m_parentSuggestions.size())
        return;
    m_card.addFrom(m_parentSuggestions.at(index));
    cardEdited();
    // After the parent is in: the list offered next leaves it out.
    setParentText({});
    requestParentSuggestions();
}

void EditedCardController::removeParent(int index) {
    if (index < 0 || index >= m_card.from().size())
        return;
    m_card.removeFrom(m_card.from().at(index));
    cardEdited();
    requestParentSuggestions();
}

// ---- reference suggestions ---------------------------------------------------

void EditedCardController::setSuggestionsHeight(qreal height) {
    // A height of 0 is ignored, so the last non-zero height is kept.
    if (height == 0 || height == m_suggestionsHeight)
        return;
    m_suggestionsHeight = height;
    emit suggestionsHeightChanged();
}

void EditedCardController::closeReferenceSuggestions() {
    // Emits only on a real change from open to closed.
    if (!m_references.isOpen())
        return;
    m_references.setOpen(false);
    emit referenceSuggestionsChanged();
}

void EditedCardController::chooseReferenceSuggestion(int index) {
    // The titles are copied before closing. Closing happens first, so any choice, including an
    // out-of-range index, hides the panel.
    const QStringList titles = m_references.titles();
    closeReferenceSuggestions();
    if (index < 0 || index >= titles.size() || !m_field.selection().isValid())
        return;
    const auto replaced = reference_text::replaceAt(
        m_field.text(), m_field.selection().extentOffset, titles.at(index));
    // When replaceAt finds no reference to replace, the text stays as it is.
    if (!replaced)
        return;
    setField(replaced->text, TextSelection::collapsed(replaced->caret));
}

std::optional<QString> EditedCardController::textInsideReference() const {
    return reference_text::textInside(m_field.text(), m_field.selection());
}

QString EditedCardController::textInsideReferenceOrEmpty() const {
    return textInsideReference().value_or(QString());
}

void EditedCardController::popReferenceSuggestionsIfPossible() {
    // Opens the panel only while the caret sits inside a reference.
    if (!textInsideReference())
        return;
    emit focusContentRequested();
    openReferenceSuggestions();
    refreshReferenceSuggestions();
}

// ---- saving --------------------------------------------------------------------

void EditedCardController::saveToDatabase() {
    // m_saving blocks a second save until the first one settles.
    if (m_saving)
        return;
    closeReferenceSuggestions();
    // Takes the field's latest text, and the pending tag input goes into the request.
    m_card.setContent(m_field.text());
    SaveCardRequest request{m_card, m_tagText, {}, m_basedOn};
    if (isAddWithFrom())
        request.parentToTouch = m_arguments.from.first().id();
    m_saving = true;
    emit savingChanged();
    saveCard(m_cards.database(), std::move(request))
        .then(this,
              [this, typed = m_card.title()](const MetaCard& saved) {
                  m_saving = false;
                  emit savingChanged();
                  // An empty, taken or clashing title was settled by rule:
                  // say what the card is called now.
                  if (saved.title() != typed)
                      UiMessages::instance().showInfo(Messages::tr(
                          QStringLiteral("Saved as \"@title\""), {{"title", saved.title()}}));
                  BackupRequests::request(QStringLiteral("card saved"));
                  // With a stored version to compare against, a different id means the edit was
                  // saved as a separate card beside the one opened.
                  if (m_basedOn && saved.id() != m_card.id())
                      UiMessages::instance().showInfo(
                          Messages::tr(QStringLiteral("The card was changed elsewhere; your "
                                                      "edit was saved as \"@title\""),
                                       {{"title", saved.title()}}),
                          UiMessages::errorMs);
                  m_basedOn = CardVersion::of(saved);
                  // clean() clears the cache and stops the timer before m_card becomes the saved
                  // card, so no stale flush follows.
                  clean();
                  m_card = saved;
                  setTagText({});
                  emit cardChanged();
                  emit savedCard(saved);
              })
        .onFailed(this, [this](const std::exception& error) {
            m_saving = false;
            emit savingChanged();
            const QString message = QString::fromUtf8(error.what());
            logger().error(QStringLiteral("card not saved"),
                           {{"id", m_card.id()}, {"error", message}});
            // The edit is written to the cache if still dirty, so a failed save does not lose it.
            flushEditingCache();
            UiMessages::instance().showError(QStringLiteral("Save failed"));
            emit saveFailed(message);
        });
}

void EditedCardController::done() {
    if (m_saving)
        return;
    const bool showCard = m_arguments.toEditedCardView;
    // The connection holds itself through the shared pointer, so the lambda can disconnect after
    // the first savedCard and navigates only once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &EditedCardController::savedCard, this,
                          [connection, showCard](const MetaCard& saved) {
                              disconnect(*connection);
                              if (showCard)
                                  Navigation::instance().toCardViewScreenById(saved.id(), {}, true);
                              else
                                  Navigation::instance().closeWithResult(true);
                          });
    // A failed save also drops the savedCard connection, so a later successful save does not
    // navigate.
    connect(
        this, &EditedCardController::saveFailed, this, [connection] { disconnect(*connection); },
        Qt::SingleShotConnection);
    // When a save is already running, the early return above means no connection is made.
    saveToDatabase();
}

} // namespace lumidex
