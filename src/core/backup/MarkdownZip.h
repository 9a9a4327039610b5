#pragma once

#include "core/repositories/MetaCardList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The ZIP side of the Markdown export, kept apart so that libzip stays an
// implementation detail of this one file.
namespace lumidex::MarkdownZip {

using Progress = std::function<void(qsizetype done, qsizetype total)>;
using Sink = std::function<void(const char* data, qsizetype size)>;

// An archive without entries, which libzip does not write.
QByteArray emptyArchive();

// Builds the archive of at least one card in memory, entry i named names[i],
// and hands its bytes to `sink` in order. `progress` hears of cards done while
// entries are compressed, never of the last one; an exception from it stops
// the build and is rethrown. `target` names the destination in error
// messages. Throws std::runtime_error on failure.
void write(const MetaCardList& cards, const QStringList& names, const QString& target,
           const Progress& progress, const Sink& sink);

} // namespace lumidex::MarkdownZip
