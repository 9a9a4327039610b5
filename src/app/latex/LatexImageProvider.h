#pragma once

#include "FormulaCache.h"

#include <QQuickImageProvider>

#include <memory>

namespace lumidex {

// Serves finished formula images for image://latex/<formulaImageId>. Never typesets: a
// rich-text view asks synchronously and would block on MathJax, or show nothing if the
// image came later. Unknown or unfinished formulas give a null image.
class LatexImageProvider : public QQuickImageProvider {
public:
    explicit LatexImageProvider(std::shared_ptr<const FormulaCache> cache);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::shared_ptr<const FormulaCache> m_cache;
};

} // namespace lumidex
