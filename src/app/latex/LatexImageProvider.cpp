#include "LatexImageProvider.h"

#include "FormulaKey.h"

namespace lumidex {

LatexImageProvider::LatexImageProvider(std::shared_ptr<const FormulaCache> cache)
    : QQuickImageProvider(QQuickImageProvider::Image), m_cache(std::move(cache)) {}

QImage LatexImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    // The image is drawn for its pixel size already; scaling it would blur the maths.
    Q_UNUSED(requestedSize)
    QImage image;
    if (const auto key = parseFormulaImageId(id)) {
        if (const auto result = m_cache->find(*key); result && result->image)
            image = result->image->image;
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace lumidex
