#include "ContentHighlighter.h"

#include "HighlightBlocks.h"
#include "app/latex/LatexTypesetter.h"
#include "core/markup/EditableVisitor.h"
#include "core/markup/TextParser.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace lumidex {

namespace {

LatexTypesetter* registeredTypesetter() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    return registry.has<LatexTypesetter>() ? &registry.find<LatexTypesetter>() : nullptr;
}

} // namespace

ContentHighlighter::ContentHighlighter(QObject* parent)
    : ContentHighlighter(registeredTypesetter(), parent) {}

ContentHighlighter::ContentHighlighter(LatexTypesetter* typesetter, QObject* parent)
    : QObject(parent), m_typesetter(typesetter),
      m_blocks(std::make_unique<HighlightBlocks>(m_runs, m_formats, [this] { sync(); })) {
    if (m_typesetter) {
        connect(m_typesetter, &LatexTypesetter::prepared, this, [this] {
            render({});
            flush();
        });
    }
}

ContentHighlighter::~ContentHighlighter() {
    // Detaching clears the document's formats in an edit of its own.
    if (m_textDocument)
        disconnect(m_textDocument, nullptr, this, nullptr);
    m_blocks.reset();
}

void ContentHighlighter::setDocument(QQuickTextDocument* document) {
    if (document == m_document)
        return;
    if (m_textItem)
        disconnect(m_textItem.data(), nullptr, this, nullptr);
    m_document = document;
    // QQuickTextDocument belongs to its text item, whose live selection
    // already counts an edit when the document reports it.
    m_textItem = document ? document->parent() : nullptr;
    m_startProperty = {};
    m_endProperty = {};
    if (m_textItem) {
        const QMetaObject* meta = m_textItem->metaObject();
        m_startProperty = meta->property(meta->indexOfProperty("selectionStart"));
        m_endProperty = meta->property(meta->indexOfProperty("selectionEnd"));
    }
    if (followsTextItem()) {
        const QMetaMethod follow =
            staticMetaObject.method(staticMetaObject.indexOfSlot("followTextItem()"));
        connect(m_textItem.data(), m_startProperty.notifySignal(), this, follow);
        connect(m_textItem.data(), m_endProperty.notifySignal(), this, follow);
    }
    attach(document ? document->textDocument() : nullptr);
    emit documentChanged();
}

bool ContentHighlighter::followsTextItem() const {
    return m_textItem && m_startProperty.hasNotifySignal() && m_endProperty.hasNotifySignal();
}

void ContentHighlighter::followTextItem() { setSelection(m_selectionStart, m_selectionEnd); }

void ContentHighlighter::setTextDocument(QTextDocument* document) { attach(document); }

void ContentHighlighter::attach(QTextDocument* document) {
    if (m_textDocument)
        disconnect(m_textDocument, nullptr, this, nullptr);
    m_textDocument = document;
    m_text.clear();
    m_tree.reset();
    m_runs.clear();
    m_changed.clear();
    m_restyle = true;
    m_textDirty = document != nullptr;
    if (document) {
        // Before the highlighter's own connection, so its blocks see the edit.
        connect(document, &QTextDocument::contentsChange, this, &ContentHighlighter::onContentsChange);
        connect(document, &QTextDocument::contentsChanged, this, &ContentHighlighter::flush);
    }
    m_blocks->setDocument(document);
    m_overlaysDirty = true;
    sync();
    flush();
}

void ContentHighlighter::onContentsChange(int, int removed, int added) {
    if (removed != 0 || added != 0)
        m_textDirty = true;
}

std::optional<TextSelection> ContentHighlighter::selection() const {
    if (!m_active)
        return std::nullopt;
    return TextSelection{m_selectionStart, m_selectionEnd};
}

void ContentHighlighter::sync() {
    if (!m_textDirty || !m_textDocument)
        return;
    m_textDirty = false;
    QString text = m_textDocument->toPlainText();
    const TextEdit edit = textEditBetween(m_text, text);
    if (edit.isEmpty() && m_tree)
        return;
    m_text = std::move(text);
    // The item's caret has already moved with the edit: rendering with it
    // spares a second pass when the item reports the move.
    if (followsTextItem()) {
        const int start = m_startProperty.read(m_textItem).toInt();
        const int end = m_endProperty.read(m_textItem).toInt();
        // Told once the edit is over, not amid formatting.
        m_selectionMoved |= start != m_selectionStart || end != m_selectionEnd;
        m_selectionStart = start;
        m_selectionEnd = end;
    }
    m_tree = TextParser(m_text).parse();
    render(edit);
}

void ContentHighlighter::render(const TextEdit& edit) {
    if (!m_tree || !m_textDocument)
        return;
    if (m_restyle || m_textDocument->defaultFont() != m_font) {
        restyle();
        m_restyle = false;
    }
    RenderedText rendered;
    try {
        rendered = EditableVisitor(selection(), [this](const QString& source, bool display) {
                       return typeset(source, display);
                   }).render(*m_tree);
    } catch (const std::exception& error) {
        // The parser never builds such trees; leave the text plain rather than fail.
        logger().error(QStringLiteral("content not highlighted"),
                       {{"error", QString::fromUtf8(error.what())}});
    }
    HighlightRuns runs = highlightRuns(rendered, m_geometries);
    auto changed = changedRanges(m_runs, edit, runs);
    m_changed.insert(m_changed.end(), changed.begin(), changed.end());
    m_runs = std::move(runs);
    m_overlaysDirty = true;
}

void ContentHighlighter::restyle() {
    m_font = m_textDocument->defaultFont();
    m_formats.setStyle(m_font, m_textDocument->defaultTextOption().useDesignMetrics(),
                       m_accentColor);
    // A changed font or colour touches every block.
    m_rehighlightAll = true;
}

void ContentHighlighter::flush() {
    if (m_flushing || !m_textDocument)
        return;
    m_flushing = true;
    sync();
    const QSet<int> formatted = m_blocks->takeFormatted();
    std::vector<std::pair<int, int>> changed = std::exchange(m_changed, {});
    if (std::exchange(m_rehighlightAll, false)) {
        m_blocks->rehighlight();
    } else {
        std::sort(changed.begin(), changed.end());
        int next = 0; // blocks before this position are done
        for (const auto& [start, end] : changed) {
            QTextBlock block = m_textDocument->findBlock(std::max(start, next));
            while (block.isValid() && block.position() < std::max(end, start + 1)) {
                if (!formatted.contains(block.blockNumber()))
                    m_blocks->rehighlightBlock(block);
                next = block.position() + block.length();
                block = block.next();
            }
        }
    }
    m_blocks->takeFormatted();
    if (m_overlaysDirty) {
        m_overlaysDirty = false;
        m_overlays.update(m_runs);
    }
    m_flushing = false;
    if (std::exchange(m_selectionMoved, false))
        emit selectionChanged();
    emit highlighted();
}

void ContentHighlighter::setSelection(int start, int end) {
    sync();
    if (followsTextItem()) {
        // The item reports one end at a time; rendering a half-updated
        // selection would format the blocks of a selection that never was.
        start = m_startProperty.read(m_textItem).toInt();
        end = m_endProperty.read(m_textItem).toInt();
    }
    if (start == m_selectionStart && end == m_selectionEnd)
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    if (m_active) {
        render({});
        flush();
    }
    emit selectionChanged();
}

void ContentHighlighter::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    sync();
    render({});
    flush();
    emit selectionChanged();
}

void ContentHighlighter::setTextColor(const QColor& color) {
    if (color == m_textColor)
        return;
    m_textColor = color;
    // Formulas are typeset in the text's colour.
    render({});
    flush();
    emit styleChanged();
}

void ContentHighlighter::setAccentColor(const QColor& color) {
    if (color == m_accentColor)
        return;
    m_accentColor = color;
    m_restyle = true;
    render({});
    flush();
    emit styleChanged();
}

void ContentHighlighter::setPixelSize(int pixelSize) {
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    render({});
    flush();
    emit styleChanged();
}

void ContentHighlighter::setTypesetFormulas(bool typeset) {
    if (typeset == m_typesetFormulas)
        return;
    m_typesetFormulas = typeset;
    render({});
    flush();
    emit styleChanged();
}

std::optional<QString> ContentHighlighter::typeset(const QString& source, bool display) {
    if (!m_typesetter || !m_typesetFormulas)
        return std::nullopt;
    const QString id = formulaImageId({source, display, m_textColor.rgba(), m_pixelSize});
    if (m_geometries.contains(id))
        return id;
    switch (m_typesetter->state(source, display, m_textColor, m_pixelSize)) {
    case LatexTypesetter::State::Ready:
        if (const auto image = m_typesetter->cached(source, display, m_textColor, m_pixelSize)) {
            const qreal ratio = image->image.devicePixelRatio();
            m_geometries.insert(id, {id, image->image.width() / ratio,
                                     image->image.height() / ratio, image->baseline / ratio});
            return id;
        }
        break;
    case LatexTypesetter::State::Failed:
        return std::nullopt;
    case LatexTypesetter::State::Unknown:
        break;
    }
    request(source, display);
    return std::nullopt;
}

void ContentHighlighter::request(const QString& source, bool display) {
    const QString key = formulaImageId({source, display, m_textColor.rgba(), m_pixelSize});
    if (m_requested.contains(key))
        return;
    m_requested.insert(key);
    m_queue.append({source, display});
    if (m_requestScheduled)
        return;
    m_requestScheduled = true;
    // One batch for all formulas of a render, sent once the edit is over.
    QTimer::singleShot(0, this, [this] {
        m_requestScheduled = false;
        QList<LatexTypesetter::Formula> formulas;
        for (const auto& [queued, queuedDisplay] : std::exchange(m_queue, {}))
            formulas.append({queued, queuedDisplay});
        if (m_typesetter && !formulas.isEmpty())
            m_typesetter->prepare(formulas, m_textColor, m_pixelSize);
    });
}

int ContentHighlighter::formattedBlocks() const { return m_blocks->formattedCount(); }

qreal ContentHighlighter::lineAscent(int position) const {
    if (!m_textDocument)
        return 0;
    const QTextBlock block = m_textDocument->findBlock(position);
    if (!block.isValid())
        return 0;
    // Lays the block out if the view has not yet.
    m_textDocument->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return line.isValid() ? line.ascent() : 0;
}

} // namespace lumidex
