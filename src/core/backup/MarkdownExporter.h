#pragma once

#include "core/model/MetaCard.h"
#include "core/repositories/MetaCardList.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumidex {

// All cards as Markdown files in one ZIP archive: one entry per card, in list
// order, no folders.
class MarkdownExporter {
public:
    using Progress = std::function<void(qsizetype done, qsizetype total)>;

    // "lumidex_<timestamp>.zip".
    static QString archiveName();

    // The entry names in card order. A name already taken by an earlier entry
    // gets the first free " (2)", " (3)", … before ".md" (cut further where
    // the number would make it too long), so every card keeps its own entry.
    static QStringList entryNames(const QList<MetaCard>& cards);

    // Writes the archive to `path`. An existing file there is replaced only by
    // the complete archive; on failure it is left as it was and nothing else
    // remains in its folder. `progress` gets cards done out of the total, at
    // most about a hundred times, the last call being (total, total); an
    // exception from it aborts the export and is rethrown.
    // Throws std::runtime_error on failure, std::logic_error for a card that
    // holds only the beginning of its content.
    static void writeMarkdownZip(const MetaCardList& cards, const QString& path,
                                 const Progress& progress = {});

    // The archive as bytes; nothing when no archive came out.
    // Throws std::runtime_error on failure.
    static std::optional<QByteArray> generateMarkdownZip(const MetaCardList& cards);
};

} // namespace lumidex
