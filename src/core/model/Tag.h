#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace lumidex {

struct TagRow;

// A tag with the number of cards that carry it.
struct Tag {
    QString id;
    QString name;
    int count = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const Tag&) const = default;

    static Tag fromRow(const TagRow& row, int count);

    // Dates as ISO 8601 local texts.
    QJsonObject toJson() const;
    static Tag fromJson(const QJsonObject& json);
    // "Tag{id: …, name: …, createdAt: …, updatedAt: …}" (without the count).
    QString toString() const;
};

} // namespace lumidex

Q_DECLARE_METATYPE(lumidex::Tag)
