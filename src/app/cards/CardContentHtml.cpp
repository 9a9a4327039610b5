/*
 * Renders card content to rich-text HTML and fetches formula images lazily. render looks up each
 * formula with the typesetter and queues the ones it has not seen yet. A zero-delay timer then
 * sends the whole queue as one batch. When the typesetter reports prepared, changed tells the
 * views to render again, and this time they find the images ready. setStyle also emits changed,
 * because the images depend on the text colour and pixel size.
 */
#include "CardContentHtml.h"

#include "app/latex/LatexTypesetter.h"
#include "core/markup/RichTextHtml.h"
#include "core/markup/TextCompiler.h"
#include "core/util/Logger.h"

#include <QTimer>

namespace lumidex {

CardContentHtml::CardContentHtml(LatexTypesetter& typesetter, QObject* parent)
    : QObject(parent), m_typesetter(typesetter) {
    connect(&m_typesetter, &LatexTypesetter::prepared, this, [this] { emit changed(); });
}

void CardContentHtml::setStyle(const QColor& text, const QColor& accent, int pixelSize) {
    if (text == m_text && accent == m_accent && pixelSize == m_pixelSize)
        return;
    m_text = text;
    m_accent = accent;
    m_pixelSize = pixelSize;
    // Request keys leave out the style, so the set is cleared on a style change. Otherwise
    // formulas already asked for in the old colour or size would never be requested in the new
    // one.
    m_requested.clear();
    emit changed();
}

RenderedText CardContentHtml::render(const QString& content) const {
    RichTextOptions options;
    options.renderLatex = true;
    options.withJump = true;
    // Only Ready gives image HTML. Failed and Unknown both return nullopt so the formula shows as
    // its source, and only Unknown goes on to queue a request.
    options.typeset = [this](const QString& formula, bool display) -> std::optional<QString> {
        switch (m_typesetter.state(formula, display, m_text, m_pixelSize)) {
        case LatexTypesetter::State::Ready:
            return m_typesetter.imageHtml(formula, display, m_text, m_pixelSize);
        case LatexTypesetter::State::Failed: return std::nullopt;
        case LatexTypesetter::State::Unknown: break;
        }
        request(formula, display);
        return std::nullopt;
    };
    try {
        return TextCompiler(content).buildRichText(options);
    } catch (const std::exception& error) {
        // The parser never builds such trees; show the text rather than nothing.
        logger().error(QStringLiteral("content not rendered"),
                       {{"error", QString::fromUtf8(error.what())}});
        // The fallback is one span whose displayed and actual text are both the raw content, so
        // reading and copying still show the text as written.
        RenderedText plain;
        plain.spans.push_back({content, content, {}, 0, std::nullopt, std::nullopt});
        return plain;
    }
}

QString CardContentHtml::html(const RenderedText& rendered) const {
    return toRichTextHtml(rendered, {m_accent.name()});
}

QString CardContentHtml::html(const QString& content) const { return html(render(content)); }

void CardContentHtml::request(const QString& formula, bool display) const {
    // The prefix separates the two modes: "x^2" becomes "Dx^2" as a display formula and "Ix^2"
    // inline, so each mode is typeset once.
    const QString key = (display ? QStringLiteral("D") : QStringLiteral("I")) + formula;
    if (m_requested.contains(key))
        return;
    m_requested.insert(key);
    m_queue.append({formula, display});
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Views ask for many tiles in one go: typeset their formulas as one batch.
    QTimer::singleShot(0, this, [this] { flushRequests(); });
}

void CardContentHtml::flushRequests() const {
    // The flag is cleared before the queue is drained, so a request made during or after this call
    // schedules a fresh batch.
    m_flushScheduled = false;
    QList<LatexTypesetter::Formula> formulas;
    for (const auto& [source, display] : m_queue)
        formulas.append({source, display});
    m_queue.clear();
    if (!formulas.isEmpty())
        m_typesetter.prepare(formulas, m_text, m_pixelSize);
}

}  // namespace lumidex
