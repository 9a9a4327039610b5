#include "MarkdownExporter.h"

#include "CardToMarkdown.h"
#include "MarkdownZip.h"
#include "core/services/PartFile.h"
#include "core/util/Timestamp.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <stdexcept>

namespace lumidex {

namespace {

[[noreturn]] void failFile(const QString& path, const QString& what, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Markdown export to %1: %2: %3").arg(path, what, reason).toStdString());
}

} // namespace

QString MarkdownExporter::archiveName() {
    return QLatin1String("lumidex_") + timestampString() + QLatin1String(".zip");
}

QStringList MarkdownExporter::entryNames(const QList<MetaCard>& cards) {
    QStringList names;
    names.reserve(cards.size());
    QSet<QString> taken;
    taken.reserve(cards.size());
    // Every number below the one stored here is taken for that name, so many
    // equal titles do not probe from " (2)" again each time.
    QHash<QString, int> nextNumber;
    for (const MetaCard& card : cards) {
        // The name as stored: lone surrogates come back changed and must not
        // hide a clash.
        QString name = QString::fromUtf8(CardToMarkdown::title(card).toUtf8());
        if (taken.contains(name)) {
            int& number = nextNumber[name];
            number = qMax(number, 2);
            QString candidate;
            do {
                candidate = CardToMarkdown::numberedTitle(name, number++);
            } while (taken.contains(candidate));
            name = candidate;
        }
        taken.insert(name);
        names.append(name);
    }
    return names;
}

void MarkdownExporter::writeMarkdownZip(const MetaCardList& cards, const QString& path,
                                        const Progress& progress) {
    // The archive grows in a part file beside `path`, renamed over it only
    // when complete; the part goes on failure, so the folder stays as it
    // was. Creating it first fails fast on a bad path.
    for (const MetaCard& card : cards)
        card.requireCompleteContent();
    std::optional<PartFile> part;
    try {
        part.emplace(path, PartFile::Access::UserDefault);
    } catch (const std::runtime_error& error) {
        failFile(path, QStringLiteral("cannot create file"), QString::fromUtf8(error.what()));
    }
    QFile file(part->path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failFile(path, QStringLiteral("cannot create file"), file.errorString());
    auto write = [&](const char* data, qsizetype size) {
        if (file.write(data, size) != size)
            failFile(path, QStringLiteral("cannot write file"), file.errorString());
    };

    const qsizetype total = cards.size();
    if (total == 0) {
        const QByteArray bytes = MarkdownZip::emptyArchive();
        write(bytes.constData(), bytes.size());
    } else {
        if (progress)
            progress(0, total);
        MarkdownZip::write(cards, entryNames(cards.cards()), path, progress, write);
    }
    if (!file.flush())
        failFile(path, QStringLiteral("cannot write file"), file.errorString());
    file.close();
    try {
        part->commit();
    } catch (const std::runtime_error& error) {
        failFile(path, QStringLiteral("cannot write file"), QString::fromUtf8(error.what()));
    }
    if (progress)
        progress(total, total);
}

std::optional<QByteArray> MarkdownExporter::generateMarkdownZip(const MetaCardList& cards) {
    for (const MetaCard& card : cards)
        card.requireCompleteContent();
    if (cards.isEmpty())
        return MarkdownZip::emptyArchive();
    QByteArray bytes;
    MarkdownZip::write(cards, entryNames(cards.cards()), QStringLiteral("memory"), {},
                       [&](const char* data, qsizetype size) { bytes.append(data, size); });
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace lumidex
