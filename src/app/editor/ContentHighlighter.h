#pragma once

#include "FormulaOverlayModel.h"
#include "HighlightDiff.h"
#include "HighlightFormats.h"
#include "HighlightRuns.h"
#include "core/markup/AstNode.h"
#include "core/markup/TextSelection.h"

#include <QColor>
#include <QFont>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QSet>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumidex {

class HighlightBlocks;
class LatexTypesetter;

// Live markup in a plain-text field whose text is the markup source: formats
// the field's document with the editing rendering and never changes its text.
// Bold and italic markers are hidden until the selection touches their
// element, references take the accent colour, list markers are bold, and a
// typeset formula hides its source under an image of the same size, which
// FormulaOverlays draws from `formulas`.
//
//   ContentHighlighter {
//       document: area.textDocument
//       active: area.activeFocus        // without focus nothing counts as touched
//       textColor: area.color
//       accentColor: Material.accent
//       pixelSize: area.font.pixelSize  // the size formulas are typeset at
//   }
//
// The selection is that of the text item owning `document` (a TextArea's
// textDocument), followed live; selectionStart and selectionEnd are set by
// hand only for a document without such an item. An edit parses the text
// once; only the blocks whose formats change are formatted again, and a caret
// move formats only the blocks of the elements the old and the new selection
// touch. Without a LatexTypesetter service, or
// with typesetFormulas false, formulas show as source.
class ContentHighlighter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY selectionChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY styleChanged)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY styleChanged)
    Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY styleChanged)
    Q_PROPERTY(bool typesetFormulas READ typesetFormulas WRITE setTypesetFormulas NOTIFY styleChanged)
    Q_PROPERTY(FormulaOverlayModel* formulas READ formulas CONSTANT)
public:
    // With the registered LatexTypesetter, if any (as QML creates it).
    explicit ContentHighlighter(QObject* parent = nullptr);
    ContentHighlighter(LatexTypesetter* typesetter, QObject* parent);
    ~ContentHighlighter() override;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    // The same for a document not shown by a QML text item.
    void setTextDocument(QTextDocument* document);

    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionStart(int start) { setSelection(start, m_selectionEnd); }
    void setSelectionEnd(int end) { setSelection(m_selectionStart, end); }
    // Both ends at once: a caret move updates the formats once. Following a
    // text item, its live selection is taken instead.
    Q_INVOKABLE void setSelection(int start, int end);
    bool active() const { return m_active; }
    void setActive(bool active);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor& color);
    int pixelSize() const { return m_pixelSize; }
    void setPixelSize(int pixelSize);
    bool typesetFormulas() const { return m_typesetFormulas; }
    void setTypesetFormulas(bool typeset);

    FormulaOverlayModel* formulas() { return &m_overlays; }

    // The ascent of the laid-out line holding `position`, to put a formula
    // image's baseline on the text's.
    Q_INVOKABLE qreal lineAscent(int position) const;

    // What the document is formatted from, and how many blocks were
    // formatted so far (tests and benchmarks).
    const HighlightRuns& runs() const { return m_runs; }
    int formattedBlocks() const;

signals:
    void documentChanged();
    void selectionChanged();
    void styleChanged();
    // Formats were applied; formula positions may have moved.
    void highlighted();

private:
    Q_SLOT void followTextItem();
    bool followsTextItem() const;
    void attach(QTextDocument* document);
    void onContentsChange(int position, int removed, int added);
    // Parses the document's text if it changed since.
    void sync();
    // Renders with the current selection and formulas; notes what changed.
    void render(const TextEdit& edit);
    // Formats the blocks whose runs changed.
    void flush();
    void restyle();
    std::optional<QString> typeset(const QString& source, bool display);
    void request(const QString& source, bool display);
    std::optional<TextSelection> selection() const;

    QPointer<QQuickTextDocument> m_document;
    QPointer<QTextDocument> m_textDocument;
    QPointer<QObject> m_textItem;
    QMetaProperty m_startProperty;
    QMetaProperty m_endProperty;
    QPointer<LatexTypesetter> m_typesetter;
    HighlightFormats m_formats;
    FormulaOverlayModel m_overlays;

    QString m_text;
    std::unique_ptr<AstNode> m_tree;
    HighlightRuns m_runs;
    std::vector<std::pair<int, int>> m_changed;
    bool m_textDirty = false;
    bool m_restyle = true;
    bool m_flushing = false;
    bool m_overlaysDirty = false;
    bool m_selectionMoved = false;
    QFont m_font;

    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    bool m_active = true;
    QColor m_textColor{0x20, 0x21, 0x24};
    QColor m_accentColor{0x43, 0xa0, 0x47};
    int m_pixelSize = 15;
    bool m_typesetFormulas = true;

    QHash<QString, FormulaGeometry> m_geometries;
    QSet<QString> m_requested;
    QList<QPair<QString, bool>> m_queue;
    bool m_requestScheduled = false;
    bool m_rehighlightAll = false;

    // Last: it formats from the members above.
    std::unique_ptr<HighlightBlocks> m_blocks;
};

} // namespace lumidex
