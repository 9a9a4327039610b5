#pragma once

#include <QSizeF>

namespace lumidex {

class KeyValueStore;

// Device-local preferences that are not user settings.
class LocalConfigService {
public:
    explicit LocalConfigService(KeyValueStore& store);

    // Logical pixels; 400 × 800 until a size was stored.
    QSizeF readWindowSize() const;
    void writeWindowSize(const QSizeF& size);

    // The children screen's "Include References" choice.
    bool readListChildrenWithReferences() const;
    void writeListChildrenWithReferences(bool value);

private:
    KeyValueStore& m_store;
};

}  // namespace lumidex
