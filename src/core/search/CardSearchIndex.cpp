#include "CardSearchIndex.h"

#include "core/model/WordMatcher.h"
#include "core/model/WordScan.h"
#include "core/util/Background.h"

#include <array>
#include <cstring>

namespace lumidex {

namespace {

constexpr qsizetype kChunkBytes = 1 << 20;
// Beyond this many changed cards a patch reads no faster than a build.
constexpr qsizetype kMostPatchedIds = 5000;

void appendUtf8(QByteArray& out, char32_t unit) {
    if (unit < 0x80) {
        out.append(char(unit));
    } else if (unit < 0x800) {
        out.append(char(0xC0 | (unit >> 6)));
        out.append(char(0x80 | (unit & 0x3F)));
    } else {
        out.append(char(0xE0 | (unit >> 12)));
        out.append(char(0x80 | ((unit >> 6) & 0x3F)));
        out.append(char(0x80 | (unit & 0x3F)));
    }
}

// Folds stored UTF-8 without going through UTF-16: a basic-plane character is
// one unit and folds by the matcher's table; a character beyond it is a
// surrogate pair, whose units the matcher leaves alone, as anything that is
// not well-formed.
void appendFolded(QByteArray& out, QByteArrayView text) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            out.append(char(lead >= 'a' && lead <= 'z' ? lead - ('a' - 'A') : lead));
            ++i;
            continue;
        }
        char32_t unit = 0;
        qsizetype length = 0;
        if ((lead & 0xE0) == 0xC0 && i + 1 < size) {
            unit = char32_t(lead & 0x1F) << 6 | (data[i + 1] & 0x3F);
            length = 2;
        } else if ((lead & 0xF0) == 0xE0 && i + 2 < size) {
            unit = char32_t(lead & 0x0F) << 12 | char32_t(data[i + 1] & 0x3F) << 6 |
                   (data[i + 2] & 0x3F);
            length = 3;
        }
        if (length == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) {
            // Copied whole: a four-byte character, a stray byte.
            const qsizetype copied = (lead & 0xF8) == 0xF0 ? std::min<qsizetype>(4, size - i) : 1;
            out.append(text.sliced(i, copied));
            i += copied;
            continue;
        }
        appendUtf8(out, WordMatcher::fold(char16_t(unit)));
        i += length;
    }
}

QByteArray foldedWord(const QString& word) {
    QByteArray out;
    out.reserve(word.size() * 3);
    for (const QChar c : word)
        appendUtf8(out, WordMatcher::fold(c.unicode()));
    return out;
}

QString placeholders(qsizetype count) {
    QString list;
    list.reserve(count * 6);
    for (qsizetype i = 1; i <= count; ++i) {
        if (i > 1)
            list += QLatin1Char(',');
        list += QLatin1Char('?') + QString::number(i);
    }
    return list;
}

} // namespace

// The card matcher over folded bytes: the same alternation of the words,
// scanned leftmost first, the first word in order winning at a position. A
// position inside a character never starts a word, as no word starts with a
// continuation byte, so the scan finds what the matcher finds.
class CardSearchIndex::Matcher {
public:
    explicit Matcher(const QStringList& words) {
        for (const QString& word : words) {
            const QByteArray folded = foldedWord(word);
            m_scan.add(folded);
            if (!folded.isEmpty())
                m_firstBytes[static_cast<unsigned char>(folded.front())] = true;
            if (folded.size() > m_key.size())
                m_key = folded;
        }
    }

    // The longest word: every card that matches holds it in its title or its
    // content, so only the cards where it occurs are scanned.
    const QByteArray& key() const { return m_key; }
    const QList<QByteArray>& words() const { return m_scan.words(); }

    MatchType match(const char* title, qsizetype titleSize, const char* content,
                    qsizetype contentSize) const {
        return m_scan.match(
            [&](Removed& removed, qsizetype& remaining) {
                scan(title, titleSize, removed, remaining);
            },
            [&](Removed& removed, qsizetype& remaining) {
                scan(content, contentSize, removed, remaining);
            });
    }

private:
    using Removed = WordScan<QByteArray>::Removed;

    int wordAt(const char* at, qsizetype available) const {
        const QList<QByteArray>& words = m_scan.words();
        for (qsizetype k = 0; k < words.size(); ++k) {
            const QByteArray& word = words[k];
            if (word.size() <= available && std::memcmp(at, word.constData(), word.size()) == 0)
                return int(k);
        }
        return -1;
    }

    void scan(const char* data, qsizetype size, Removed& removed, qsizetype& remaining) const {
        m_scan.scan(
            data, size,
            [this](char unit) { return m_firstBytes[static_cast<unsigned char>(unit)]; },
            [this](const char* at, qsizetype available) { return wordAt(at, available); },
            removed, remaining);
    }

    WordScan<QByteArray> m_scan; // the folded words
    std::array<bool, 256> m_firstBytes{};
    QByteArray m_key;
};

void CardSearchIndex::Chunk::append(const QString& id, QByteArrayView title,
                                    QByteArrayView content) {
    Entry entry;
    entry.id = id;
    entry.title = text.size();
    appendFolded(text, title);
    entry.content = text.size();
    appendFolded(text, content);
    entry.end = text.size();
    entryById.insert(id, entries.size());
    entries.append(std::move(entry));
}

std::shared_ptr<CardSearchIndex::Chunk>
CardSearchIndex::Chunk::copyWithout(const QSet<QString>& ids) const {
    auto copy = std::make_shared<Chunk>();
    copy->text.reserve(text.size());
    for (const Entry& entry : entries) {
        if (ids.contains(entry.id))
            continue;
        const qsizetype shift = copy->text.size() - entry.title;
        copy->text.append(QByteArrayView(text).sliced(entry.title, entry.end - entry.title));
        copy->entryById.insert(entry.id, copy->entries.size());
        copy->entries.append(
            {entry.id, entry.title + shift, entry.content + shift, entry.end + shift});
    }
    return copy;
}

void CardSearchIndex::appendRows(DbSession& s, std::vector<std::shared_ptr<const Chunk>>& chunks,
                                 const QStringList& ids) {
    QString sql = QStringLiteral("SELECT id, title, content FROM meta_card_rows");
    if (!ids.isEmpty())
        sql += QStringLiteral(" WHERE id IN (") + placeholders(ids.size()) + QLatin1Char(')');
    Statement statement = s.connection().prepare(sql);
    for (qsizetype i = 0; i < ids.size(); ++i)
        statement.bind(int(i + 1), ids[i]);

    // The last chunk takes more cards while it is small; a copy, as the
    // previous generation may share it.
    std::shared_ptr<Chunk> tail;
    if (!chunks.empty() && chunks.back()->text.size() < kChunkBytes) {
        tail = std::make_shared<Chunk>(*chunks.back());
        chunks.pop_back();
    }
    while (statement.step()) {
        if (!tail)
            tail = std::make_shared<Chunk>();
        tail->append(statement.text(0), statement.utf8(1), statement.utf8(2));
        if (tail->text.size() >= kChunkBytes) {
            tail->text.squeeze();
            chunks.push_back(std::move(tail));
            tail.reset();
        }
    }
    if (tail && !tail->entries.isEmpty()) {
        tail->text.squeeze();
        chunks.push_back(std::move(tail));
    }
}

std::shared_ptr<const CardSearchIndex> CardSearchIndex::build(DbSession& s) {
    auto index = std::make_shared<CardSearchIndex>();
    appendRows(s, index->m_chunks, {});
    return index;
}

std::shared_ptr<const CardSearchIndex>
CardSearchIndex::patched(DbSession& s, const QSet<QString>& cardIds) const {
    if (cardIds.size() > kMostPatchedIds)
        return build(s);
    auto next = std::make_shared<CardSearchIndex>();
    next->m_chunks.reserve(m_chunks.size() + 1);
    for (const std::shared_ptr<const Chunk>& chunk : m_chunks) {
        bool holds = false;
        for (const QString& id : cardIds) {
            if (chunk->entryById.contains(id)) {
                holds = true;
                break;
            }
        }
        if (!holds) {
            next->m_chunks.push_back(chunk);
            continue;
        }
        std::shared_ptr<Chunk> rest = chunk->copyWithout(cardIds);
        if (!rest->entries.isEmpty())
            next->m_chunks.push_back(std::move(rest));
    }
    if (!cardIds.isEmpty())
        appendRows(s, next->m_chunks, cardIds.values());
    return next;
}

bool CardSearchIndex::canAnswer(const QStringList& words) {
    for (const QString& word : words) {
        for (const QChar c : word) {
            if (c.isSurrogate())
                return false;
        }
    }
    return true;
}

QHash<QString, MatchType> CardSearchIndex::match(const QStringList& words) const {
    const Matcher matcher(words);
    using Found = QList<std::pair<QString, MatchType>>;
    const auto scanChunk = [&matcher](const Chunk& chunk, Found& found) {
        const char* text = chunk.text.constData();
        const QByteArray& key = matcher.key();
        const auto test = [&](const Entry& entry) {
            const MatchType type = matcher.match(text + entry.title, entry.content - entry.title,
                                                 text + entry.content, entry.end - entry.content);
            if (type != MatchType::miss)
                found.append({entry.id, type});
        };
        if (key.isEmpty()) {
            for (const Entry& entry : chunk.entries)
                test(entry);
            return;
        }
        // Find the key, then test the card it lies in and go on after it. A
        // key that crosses from one text into the next belongs to neither.
        qsizetype entryIndex = 0;
        qsizetype from = 0;
        const qsizetype size = chunk.text.size();
        while (from < size) {
            const void* hit =
                memmem(text + from, size_t(size - from), key.constData(), size_t(key.size()));
            if (!hit)
                break;
            const qsizetype at = static_cast<const char*>(hit) - text;
            while (chunk.entries[entryIndex].end <= at)
                ++entryIndex;
            const Entry& entry = chunk.entries[entryIndex];
            const qsizetype fieldEnd = at < entry.content ? entry.content : entry.end;
            if (at + key.size() > fieldEnd) {
                from = at + 1;
                continue;
            }
            test(entry);
            from = entry.end;
            ++entryIndex;
        }
    };

    // Two halves at once: the scan is bound by memory bandwidth per core.
    const qsizetype half = qsizetype(m_chunks.size()) / 2;
    auto scanRange = [this, &scanChunk](qsizetype begin, qsizetype end) {
        Found found;
        for (qsizetype i = begin; i < end; ++i)
            scanChunk(*m_chunks[size_t(i)], found);
        return found;
    };
    QFuture<Found> second;
    if (half > 0)
        second = runInBackground(
            [&scanRange, half, this] { return scanRange(half, qsizetype(m_chunks.size())); });
    Found found = scanRange(0, half > 0 ? half : qsizetype(m_chunks.size()));
    if (half > 0)
        found += second.result();

    QHash<QString, MatchType> types;
    types.reserve(found.size());
    for (const auto& [id, type] : std::as_const(found))
        types.insert(id, type);
    return types;
}

qsizetype CardSearchIndex::cardCount() const {
    qsizetype count = 0;
    for (const auto& chunk : m_chunks)
        count += chunk->entries.size();
    return count;
}

qsizetype CardSearchIndex::byteSize() const {
    qsizetype bytes = 0;
    for (const auto& chunk : m_chunks) {
        bytes += chunk->text.capacity();
        for (const Entry& entry : chunk->entries)
            bytes += qsizetype(sizeof(Entry)) + entry.id.capacity() * 2;
        bytes += chunk->entryById.capacity() * qsizetype(sizeof(void*) * 4);
    }
    return bytes;
}

} // namespace lumidex
