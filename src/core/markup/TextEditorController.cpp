/*
 * Renders the field's text either as one unstyled span or through the reading visitor with only
 * the current selection set.
 */
#include "core/markup/TextEditorController.h"

#include "core/markup/SpanBuilder.h"
#include "core/markup/TextCompiler.h"

namespace lumidex {

RenderedText TextEditorController::buildTextSpan() const {
    if (m_plainText) {
        SpanBuilder out;
        out.addPlain(m_text, SpanStyle{});
        return out.take();
    }
    RichTextOptions options;
    options.selection = m_selection;
    return TextCompiler(m_text).buildRichText(options);
}

} // namespace lumidex
