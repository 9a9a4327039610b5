#pragma once

#include "core/markup/RenderedText.h"
#include "core/model/MetaCard.h"

#include <QString>

namespace lumidex {

class CardContentHtml;

// The card view's one selectable text: the title, then (when there is
// content) a gap and the content's reading rendering. Copying a range gives
// the text it stands for: the title as a Markdown heading ("# " before its
// first character), a blank line before the content, the content's markup.
class CardViewText {
public:
    CardViewText() = default;
    CardViewText(const MetaCard& card, const CardContentHtml& html);

    const QString& html() const { return m_html; }
    // Document positions [from, to) of the rich-text view.
    QString actualText(int from, int to) const;
    int length() const;

private:
    QString m_title;
    bool m_hasContent = false;
    RenderedText m_content;
    QString m_html;
};

}  // namespace lumidex
