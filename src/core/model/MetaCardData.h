#pragma once

#include "MetaCard.h"

#include <QSharedData>

namespace lumidex {

// The shared state behind MetaCard; only the model's own sources include this.
class MetaCardData : public QSharedData {
public:
    QString id;
    QString title;
    QString content;
    // The whole content's length when `content` holds only its beginning;
    // -1 when `content` is the whole text.
    qsizetype cutFromLength = -1;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QStringList tags;
    QList<MetaCard> from;
    QList<MetaCard> references;
    QList<MetaCard> referenced;
    QList<MetaCard> to;
};

} // namespace lumidex
