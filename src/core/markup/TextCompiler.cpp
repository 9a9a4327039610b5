/*
 * Each build parses the stored text into a fresh tree and hands it to a newly made visitor; the
 * tree lives only for that call.
 */
#include "core/markup/TextCompiler.h"

#include "core/markup/TextParser.h"

namespace lumidex {

RenderedText TextCompiler::buildRichText(const RichTextOptions& options) const {
    return RichTextVisitor(options).render(*TextParser(m_text).parse());
}

RenderedText TextCompiler::buildEditableText(std::optional<TextSelection> selection,
                                             const FormulaTypesetter& typeset) const {
    return EditableVisitor(selection, typeset).render(*TextParser(m_text).parse());
}

} // namespace lumidex
