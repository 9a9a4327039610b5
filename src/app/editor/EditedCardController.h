#pragma once

#include "ReferenceSuggestions.h"
#include "app/shell/RouteArguments.h"
#include "core/editing/CardVersion.h"
#include "core/markup/HistoryManager.h"
#include "core/markup/TextEditorController.h"
#include "core/model/MetaCard.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QQmlEngine>

#include <optional>

namespace lumidex {

class MetaCardRepository;

// One open card editor ("/edit_card"): created with its screen, destroyed
// with it. Holds the card being written, the content field's text and
// selection with the undo history, the reference suggestions opened by "[[",
// the editing cache that survives leaving the editor, and the save.
//
// The QML content field reports every change of its text or selection with
// fieldChanged(); changes made here (toolbar actions, undo, a chosen
// suggestion, the line hot keys) come back through fieldRequested().
class EditedCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's EditScreenArguments; setting it starts the editor.
    Q_PROPERTY(QVariant arguments READ arguments WRITE setArguments NOTIFY cardChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY cardChanged)
    Q_PROPERTY(QString cardId READ cardId NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString content READ content NOTIFY cardChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY cardChanged)
    Q_PROPERTY(QStringList parents READ parents NOTIFY cardChanged)
    Q_PROPERTY(bool focusOnTitle READ focusOnTitle NOTIFY cardChanged)
    Q_PROPERTY(bool focusOnContent READ focusOnContent NOTIFY cardChanged)
    Q_PROPERTY(bool undoable READ undoable NOTIFY historyChanged)
    Q_PROPERTY(bool redoable READ redoable NOTIFY historyChanged)
    Q_PROPERTY(bool contentFocused READ contentFocused WRITE setContentFocused NOTIFY focusChanged)
    Q_PROPERTY(bool tagFocused READ tagFocused WRITE setTagFocused NOTIFY focusChanged)
    Q_PROPERTY(bool parentFocused READ parentFocused WRITE setParentFocused NOTIFY focusChanged)
    // Pending text of the tag input and the parent search.
    Q_PROPERTY(QString tagText READ tagText WRITE setTagText NOTIFY tagTextChanged)
    Q_PROPERTY(QString parentText READ parentText WRITE setParentText NOTIFY parentTextChanged)
    Q_PROPERTY(QStringList tagSuggestions READ tagSuggestions NOTIFY tagSuggestionsChanged)
    Q_PROPERTY(QStringList parentSuggestions READ parentSuggestions NOTIFY parentSuggestionsChanged)
    Q_PROPERTY(bool showReferenceSuggestions READ showReferenceSuggestions NOTIFY referenceSuggestionsChanged)
    Q_PROPERTY(QStringList referenceSuggestions READ referenceSuggestions NOTIFY referenceSuggestionsChanged)
    Q_PROPERTY(qreal suggestionsHeight READ suggestionsHeight WRITE setSuggestionsHeight NOTIFY suggestionsHeightChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit EditedCardController(QObject* parent = nullptr);
    explicit EditedCardController(MetaCardRepository& cards, QObject* parent = nullptr);
    ~EditedCardController() override;

    QVariant arguments() const { return QVariant::fromValue(m_arguments); }
    void setArguments(const QVariant& arguments);
    void start(const EditScreenArguments& arguments);

    const MetaCard& card() const { return m_card; }
    bool isNew() const { return !m_card.createdAt().has_value(); }
    bool isAddWithFrom() const { return !m_arguments.metaCard && !m_arguments.from.isEmpty(); }
    QString cardId() const { return m_card.id(); }
    QString title() const { return m_card.title(); }
    QString content() const { return m_field.text(); }
    QStringList tags() const { return m_card.tags(); }
    QStringList parents() const;
    bool focusOnTitle() const { return !m_arguments.metaCard && m_card.content().isEmpty(); }
    bool focusOnContent() const { return !m_arguments.metaCard && !m_card.content().isEmpty(); }
    bool undoable() const { return m_history.undoAble(); }
    bool redoable() const { return m_history.redoAble(); }
    bool contentFocused() const { return m_contentFocused; }
    void setContentFocused(bool focused);
    bool tagFocused() const { return m_tagFocused; }
    void setTagFocused(bool focused);
    bool parentFocused() const { return m_parentFocused; }
    void setParentFocused(bool focused);
    QString tagText() const { return m_tagText; }
    void setTagText(const QString& text);
    QString parentText() const { return m_parentText; }
    void setParentText(const QString& text);
    QStringList tagSuggestions() const { return m_tagSuggestions; }
    QStringList parentSuggestions() const;
    bool showReferenceSuggestions() const { return m_references.isOpen(); }
    QStringList referenceSuggestions() const { return m_references.titles(); }
    qreal suggestionsHeight() const { return m_suggestionsHeight; }
    void setSuggestionsHeight(qreal height);
    bool saving() const { return m_saving; }
    TextSelection selection() const { return m_field.selection(); }

    // The current time as an untitled card's title would read.
    Q_INVOKABLE QString titleHint() const;

    // ---- editing ---------------------------------------------------------------
    Q_INVOKABLE void onTitleChanged(const QString& title);
    // The content field after a change of its text or selection. `composing`:
    // an input-method composition is in progress.
    Q_INVOKABLE void fieldChanged(const QString& text, int baseOffset, int extentOffset,
                                  bool composing = false);
    Q_INVOKABLE void insertBold();
    Q_INVOKABLE void insertItalic();
    Q_INVOKABLE void insertList();
    Q_INVOKABLE void insertLatex();
    Q_INVOKABLE void insertReference();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void jumpToStartOfLineByControlWithA();
    Q_INVOKABLE void jumpToEndOfLineByControlWithE();

    // ---- tags and parents --------------------------------------------------------
    Q_INVOKABLE void addTag(const QString& name);
    Q_INVOKABLE void removeTag(const QString& name);
    // A tag chosen from the suggestions: also marked as recently used.
    Q_INVOKABLE void chooseTagSuggestion(const QString& name);
    Q_INVOKABLE void submitTagText();
    Q_INVOKABLE void chooseParentSuggestion(int index);
    Q_INVOKABLE void removeParent(int index);

    // ---- reference suggestions ---------------------------------------------------
    // Replaces the reference around the caret with the chosen title.
    Q_INVOKABLE void chooseReferenceSuggestion(int index);
    Q_INVOKABLE void closeReferenceSuggestions();
    // The text between "[[" and "]]" around a collapsed caret on one line.
    std::optional<QString> textInsideReference() const;
    Q_INVOKABLE QString textInsideReferenceOrEmpty() const;
    Q_INVOKABLE void popReferenceSuggestionsIfPossible();

    // ---- persistence -------------------------------------------------------------
    // Saves through the core's save use-case; savedCard() or saveFailed() follow.
    // When the stored card changed since the editor opened it, the edit is
    // saved as a card of its own beside it, and the user told so.
    Q_INVOKABLE void saveToDatabase();
    // "Done": saves, then shows the saved card or closes the editor.
    Q_INVOKABLE void done();
    // Writes the editing cache now rather than after the short delay.
    Q_INVOKABLE void flushEditingCache();
    void clean();

signals:
    void cardChanged();
    void historyChanged();
    void focusChanged();
    void tagTextChanged();
    void parentTextChanged();
    void tagSuggestionsChanged();
    void parentSuggestionsChanged();
    void referenceSuggestionsChanged();
    void suggestionsHeightChanged();
    void savingChanged();
    // The field is to show this text and selection.
    void fieldRequested(const QString& text, int baseOffset, int extentOffset);
    void focusContentRequested();
    void savedCard(const lumidex::MetaCard& card);
    void saveFailed(const QString& error);

private:
    void setField(const QString& text, TextSelection selection);
    void onContentChanged(const QString& text);
    void contentListener(bool composing);
    void insertPairReferenceIfPossible();
    void insertRightPairReference();
    template <class Action>
    void runAction();
    void applyHistoryEntry(const HistoryEntry& entry);
    void openReferenceSuggestions();
    void refreshReferenceSuggestions();
    void cardEdited();
    void loadFromStorage();
    void requestTagSuggestions();
    void requestParentSuggestions();

    MetaCardRepository& m_cards;
    EditScreenArguments m_arguments;
    MetaCard m_card;
    // The stored version of an existing card this edit started from.
    std::optional<CardVersion> m_basedOn;
    MetaCard m_snapshotCard;
    TextSelection m_snapshotSelection = TextSelection::collapsed(0);
    std::optional<TextSelection> m_lastSelection;
    HistoryManager m_history;
    TextEditorController m_field{true};
    ReferenceSuggestions m_references;
    QTimer m_cacheTimer;
    bool m_started = false;
    bool m_cacheDirty = false;
    bool m_contentFocused = false;
    bool m_tagFocused = false;
    bool m_parentFocused = false;
    bool m_saving = false;
    QString m_tagText;
    QString m_parentText;
    QStringList m_tagSuggestions;
    QList<MetaCard> m_parentSuggestions;
    quint64 m_tagQuery = 0;
    quint64 m_parentQuery = 0;
    qreal m_suggestionsHeight = 256;
};

}  // namespace lumidex
