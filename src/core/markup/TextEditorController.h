#pragma once

#include "core/markup/RenderedText.h"
#include "core/markup/TextSelection.h"

#include <QString>

namespace lumidex {

// The rendering state of a text field that shows markup live: its text and
// selection, rendered for reading (formulas as source, references not
// tappable), or as plain text when `plainText` is set.
class TextEditorController {
public:
    explicit TextEditorController(bool plainText = false) : m_plainText(plainText) {}

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    TextSelection selection() const { return m_selection; }
    void setSelection(TextSelection selection) { m_selection = selection; }
    bool plainText() const { return m_plainText; }
    void setPlainText(bool plainText) { m_plainText = plainText; }

    // Displayed offsets equal source offsets, so the field's caret and
    // selection apply to the rendering unchanged.
    RenderedText buildTextSpan() const;

private:
    QString m_text;
    TextSelection m_selection;
    bool m_plainText;
};

} // namespace lumidex
