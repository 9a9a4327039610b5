#pragma once

#include "core/markup/RenderedText.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>

namespace lumidex {

class LatexTypesetter;

// Turns card content into rich-text HTML for reading: references become
// "card:" links, formulas become typeset images. Rich-text views never show
// an image that arrives late, so formulas are typeset ahead: a formula not
// ready yet shows as its source, and `changed` asks the views to rebuild once
// the typesetter has it.
class CardContentHtml : public QObject {
    Q_OBJECT
public:
    explicit CardContentHtml(LatexTypesetter& typesetter, QObject* parent = nullptr);

    void setStyle(const QColor& text, const QColor& accent, int pixelSize);
    QColor accent() const { return m_accent; }

    RenderedText render(const QString& content) const;
    QString html(const QString& content) const;
    QString html(const RenderedText& rendered) const;

signals:
    // New formula images are ready, or the style changed: build again.
    void changed();

private:
    void request(const QString& formula, bool display) const;
    void flushRequests() const;

    LatexTypesetter& m_typesetter;
    QColor m_text{0x20, 0x21, 0x24};
    QColor m_accent{0x43, 0xa0, 0x47};
    int m_pixelSize = 15;
    mutable QSet<QString> m_requested;
    mutable QList<QPair<QString, bool>> m_queue;
    mutable bool m_flushScheduled = false;
};

}  // namespace lumidex
