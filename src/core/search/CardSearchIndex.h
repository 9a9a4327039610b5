#pragma once

#include "core/db/DbSession.h"
#include "core/model/MatchType.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lumidex {

// Every card's title and content as the card search compares them: folded
// unit by unit as WordMatcher folds, stored as UTF-8, so that a search is a
// fast byte scan instead of a conversion and a fold of every text.
//
// The texts sit in chunks of about a megabyte. A generation is immutable and
// shares its chunks with the next one: a patch copies only the chunks whose
// cards it changes, and a search can scan a generation on any thread.
class CardSearchIndex {
public:
    // Reads every card row.
    static std::shared_ptr<const CardSearchIndex> build(DbSession& s);
    // This generation with the rows of `cardIds` read again; the ids of cards
    // that no longer exist are dropped.
    std::shared_ptr<const CardSearchIndex> patched(DbSession& s,
                                                   const QSet<QString>& cardIds) const;

    // False for words the byte scan cannot answer as the card matcher does: a
    // word holding a surrogate unit may match half of a character.
    static bool canAnswer(const QStringList& words);
    // For every card that `WordMatcher(words).match(title, content)` does not
    // miss, what it returns. Needs canAnswer(words).
    QHash<QString, MatchType> match(const QStringList& words) const;

    qsizetype cardCount() const;
    // Bytes held by the texts and the entries.
    qsizetype byteSize() const;

private:
    struct Entry {
        QString id;
        qsizetype title = 0;   // start of the title in the chunk's text
        qsizetype content = 0; // end of the title, start of the content
        qsizetype end = 0;
    };
    struct Chunk {
        QByteArray text;
        QList<Entry> entries;
        QHash<QString, qsizetype> entryById;
        void append(const QString& id, QByteArrayView title, QByteArrayView content);
        // A copy without the entries of `ids`, its text compacted.
        std::shared_ptr<Chunk> copyWithout(const QSet<QString>& ids) const;
    };
    class Matcher;

    static void appendRows(DbSession& s, std::vector<std::shared_ptr<const Chunk>>& chunks,
                           const QStringList& ids);

    std::vector<std::shared_ptr<const Chunk>> m_chunks;
};

} // namespace lumidex
