#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace lumidex {

// A link as the repository reads it, before it becomes a link card.
struct MetaCardReference {
    QString id;
    QString title;

    bool operator==(const MetaCardReference&) const = default;

    QJsonObject toJson() const;
    static MetaCardReference fromJson(const QJsonObject& json);
    // "MetaCardReference{id: …, title: …}"
    QString toString() const;
};

size_t qHash(const MetaCardReference& reference, size_t seed = 0) noexcept;

} // namespace lumidex

Q_DECLARE_METATYPE(lumidex::MetaCardReference)
