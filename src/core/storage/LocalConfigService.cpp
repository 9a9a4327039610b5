/*
 * Keeps the window size and the children screen's reference choice in the key/value store under
 * fixed keys, with a fallback for each value that is missing or cannot be parsed.
 */
#include "LocalConfigService.h"

#include "KeyValueStore.h"
#include "core/util/Logger.h"

namespace lumidex {

namespace {
const QString kWidth = QStringLiteral("window_size_width");
const QString kHeight = QStringLiteral("window_size_height");
const QString kChildrenWithReferences = QStringLiteral("list_card_children_with_references_key");
}  // namespace

LocalConfigService::LocalConfigService(KeyValueStore& store) : m_store(store) {}

QSizeF LocalConfigService::readWindowSize() const {
    // Each dimension falls back on its own: a stored width of 500 with no height gives 500 × 800.
    const double width = m_store.readDouble(kWidth).value_or(400.0);
    const double height = m_store.readDouble(kHeight).value_or(800.0);
    logger().debug(QStringLiteral("Window size, width: ") + QString::number(width) +
                   QStringLiteral(" height: ") + QString::number(height));
    return {width, height};
}

void LocalConfigService::writeWindowSize(const QSizeF& size) {
    m_store.write(kWidth, size.width());
    m_store.write(kHeight, size.height());
}

bool LocalConfigService::readListChildrenWithReferences() const {
    return m_store.readBool(kChildrenWithReferences).value_or(false);
}

void LocalConfigService::writeListChildrenWithReferences(bool value) {
    // The store writes it as the text true or false, which readBool parses back.
    m_store.write(kChildrenWithReferences, value);
}

}  // namespace lumidex
