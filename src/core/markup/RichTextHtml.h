#pragma once

#include "core/markup/RenderedText.h"

#include <QString>

#include <optional>

namespace lumidex {

struct RichTextHtmlOptions {
    // CSS colour of references (the theme's accent); none leaves the default.
    QString accentColor;
};

// HTML for Qt's rich-text views. Every displayed unit except line breaks
// stays one character of the resulting document (line feeds become <br>, a
// carriage return before one becomes U+200B), so document positions equal
// displayed offsets. Tappable references become links to cardLink(title);
// typeset formulas insert the typesetter's content as it is.
QString toRichTextHtml(const RenderedText& text, const RichTextHtmlOptions& options = {});

// "card:" + the percent-encoded title.
QString cardLink(const QString& title);
// The title of a cardLink(), or nullopt for any other link.
std::optional<QString> titleFromCardLink(const QString& link);

} // namespace lumidex
