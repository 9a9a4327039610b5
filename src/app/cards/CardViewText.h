#pragma once

#include "core/markup/RenderedText.h"
#include "core/model/MetaCard.h"

#include <QString>

#include <vector>

namespace lumidex {

class CardContentHtml;

// The card view's one selectable text: the title, then (when there is
// content) a gap and the content's reading rendering. Copying a range gives
// the text it stands for: the title as a Markdown heading ("# " before its
// first character), a blank line before the content, the content's markup.
class CardViewText {
public:
    // Line heights are multiples of the font size, as the design gives them;
    // Qt's own percentages multiply the font's natural line spacing instead.
    struct Style {
        int contentPixelSize = 15;
        qreal contentLineHeight = 1.5;
    };

    CardViewText() = default;
    CardViewText(const MetaCard& card, const CardContentHtml& html, Style style);

    const QString& html() const { return m_html; }
    // Positions [from, to) of the rich-text document html() makes.
    QString actualText(int from, int to) const;

private:
    int length() const;
    int offsetAt(int position) const;
    void mapDocumentPositions();

    QString m_title;
    bool m_hasContent = false;
    RenderedText m_content;
    QString m_html;
    // Offset in title + separator + displayed content of each document
    // position: they differ where a display formula's table sits, whose frame
    // adds positions that stand for nothing.
    std::vector<int> m_offsets;
};

}  // namespace lumidex
