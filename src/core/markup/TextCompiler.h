#pragma once

#include "core/markup/EditableVisitor.h"
#include "core/markup/RenderedText.h"
#include "core/markup/RichTextVisitor.h"

#include <QString>

#include <optional>

namespace lumidex {

// Renders one card content. Each call parses the content anew: nothing is
// cached, so callers can rebuild on every keystroke and caret move.
class TextCompiler {
public:
    explicit TextCompiler(QString text) : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }

    // For reading: card components and the card view (withJump, renderLatex),
    // and live markup in text fields (driven by the field's selection).
    RenderedText buildRichText(const RichTextOptions& options = {}) const;

    // For the card content editor; `selection` is absent when the field has none.
    RenderedText buildEditableText(std::optional<TextSelection> selection,
                                   const FormulaTypesetter& typeset = {}) const;

private:
    QString m_text;
};

} // namespace lumidex
