/*
 * Tests the Markdown export: how card titles become entry names, how a card becomes Markdown text,
 * how equal names are numbered, how the archive is named, and the ZIP files that MarkdownExporter
 * writes. A ZIP reader in the anonymous namespace parses the output by the format itself. It finds
 * the end-of-central-directory record, walks the central directory, checks each local header
 * against it, inflates with zlib and verifies sizes and CRC-32, throwing std::runtime_error on the
 * first mismatch. The test slots then check the folder after writing, the behaviour on failure,
 * progress calls, entry times, and that generateMarkdownZip returns the same bytes
 * writeMarkdownZip stores. One slot also unpacks the archive with the system unzip when it is
 * installed.
 */
#include "core/backup/CardToMarkdown.h"
#include "core/backup/MarkdownExporter.h"
#include "core/repositories/MetaCardList.h"
#include "core/util/Logger.h"
#include "support/CapturedLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <optional>
#include <stdexcept>

using namespace lumidex;

namespace {

// A ZIP reader of its own, so that the archive is checked against the format
// rather than against the library that wrote it.
struct ZipEntry {
    // Raw name bytes as stored in the central directory, not decoded; tests decode them as UTF-8
    // themselves.
    QByteArray name;
    // High byte names the host system; the tests expect 3 so unzip on Unix applies the mode in
    // externalAttributes.
    quint16 madeBy = 0;
    // The upper 16 bits carry the Unix file mode when madeBy names Unix.
    quint32 externalAttributes = 0;
    // General-purpose flags: 0x0001 encrypted, 0x0008 sizes in a trailing data descriptor, 0x0800
    // UTF-8 name.
    quint16 flags = 0;
    // 0 means stored and 8 means deflated; readZip rejects any other value.
    quint16 method = 0;
    // MS-DOS packed time and date, shared with the local header; dosDateTime unpacks them.
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    // The uncompressed content, already inflated when method is 8.
    QByteArray data;
    // From an extended-timestamp extra field (0x5455), when there is one.
    std::optional<qint64> unixMtime;
};

// Reads little-endian integers and byte runs from a moving position in a QByteArray, throwing
// instead of reading past the end. It keeps only a reference, so the array must outlive the
// reader.
class ByteReader {
public:
    ByteReader(const QByteArray& bytes, qsizetype offset) : m_bytes(bytes), m_pos(offset) {}

    // Byte i is shifted left by 8*i, so the bytes 0x50 0x4B read as 0x4B50; size must be at most 4
    // to fit the result.
    quint32 number(int size) {
        need(size);
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint32(quint8(m_bytes[m_pos + i])) << (8 * i);
        m_pos += size;
        return value;
    }
    quint16 u16() { return quint16(number(2)); }
    quint32 u32() { return number(4); }
    // Returns a copy of the next size bytes and moves past them.
    QByteArray bytes(qsizetype size) {
        need(size);
        const QByteArray part = m_bytes.mid(m_pos, size);
        m_pos += size;
        return part;
    }
    qsizetype pos() const { return m_pos; }

private:
    // Rejects a negative position or size as well as an overrun, so a corrupt length or offset
    // ends in an exception rather than out-of-range access.
    void need(qsizetype size) const {
        if (m_pos < 0 || size < 0 || m_pos + size > m_bytes.size())
            throw std::runtime_error("zip: read past the end");
    }

    const QByteArray& m_bytes;
    qsizetype m_pos;
};

void expect(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(std::string("zip: ") + what);
}

// Inflates one raw deflate stream that must expand to exactly the declared size and use every
// input byte.
QByteArray inflateRaw(const QByteArray& compressed, qsizetype size) {
    z_stream stream{};
    // A window size of -15 selects raw deflate with no zlib header or trailer, which is how ZIP
    // stores data.
    expect(inflateInit2(&stream, -15) == Z_OK, "inflateInit2");
    // At least one byte of room, so that an entry of size zero still has an output buffer to hand
    // to inflate.
    QByteArray out(qMax<qsizetype>(size, 1), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // One call with Z_FINISH; a stream that would produce more than size bytes stops short of its
    // end and fails the next check.
    const int result = inflate(&stream, Z_FINISH);
    // Taken before inflateEnd, which releases the stream state.
    const qsizetype produced = qsizetype(stream.total_out);
    const bool consumedAll = stream.avail_in == 0;
    inflateEnd(&stream);
    expect(result == Z_STREAM_END, "deflate stream does not end where the sizes say");
    expect(consumedAll, "bytes after the deflate stream");
    // Cut to what was produced, so readZip's size check compares the real output length.
    out.truncate(produced);
    return out;
}

// Walks the extra-field records (2-byte id, 2-byte size, payload) and returns the modification
// time of the first extended-timestamp record whose flag byte has bit 0 set.
std::optional<qint64> extendedMtime(const QByteArray& extra) {
    ByteReader reader(extra, 0);
    // Stops when fewer than four bytes remain for a record header; a record whose size runs past
    // the end throws in bytes().
    while (reader.pos() + 4 <= extra.size()) {
        const quint16 id = reader.u16();
        const quint16 size = reader.u16();
        const QByteArray field = reader.bytes(size);
        if (id == 0x5455 && size >= 5 && (quint8(field[0]) & 1)) {
            ByteReader value(field, 1);
            // The four bytes after the flag byte are signed seconds since the Unix epoch, so the
            // cast through qint32 keeps times before 1970 negative.
            return qint64(qint32(value.u32()));
        }
    }
    return std::nullopt;
}

// Parses a whole archive into its entries in central-directory order, throwing on any layout the
// checks below refuse.
QList<ZipEntry> readZip(const QByteArray& archive) {
    constexpr qsizetype kEndRecordSize = 22;
    // The end record is 22 bytes without its comment, so the search starts at the last offset it
    // could begin at and moves back past any comment; an archive shorter than 22 bytes starts
    // negative and fails at once.
    qsizetype end = archive.size() - kEndRecordSize;
    while (end >= 0 && !archive.mid(end, 4).startsWith("PK\x05\x06"))
        --end;
    expect(end >= 0, "no end-of-central-directory record");
    ByteReader eocd(archive, end + 4);
    // Both disk numbers must be zero: a single-disk archive.
    expect(eocd.u16() == 0 && eocd.u16() == 0, "multi-disk archive");
    const quint16 entriesHere = eocd.u16();
    const quint16 entryCount = eocd.u16();
    const quint32 directorySize = eocd.u32();
    const quint32 directoryOffset = eocd.u32();
    const quint16 commentSize = eocd.u16();
    expect(entriesHere == entryCount, "entry counts differ");
    // The record plus its comment must end the file exactly; trailing bytes would mean the archive
    // was not replaced whole.
    expect(end + kEndRecordSize + commentSize == archive.size(), "bytes after the archive");
    // The central directory must end right where the end record starts; for an empty archive both
    // are zero, so offset 0 and size 0.
    expect(qsizetype(directoryOffset) + directorySize == end, "central directory misplaced");

    QList<ZipEntry> entries;
    ByteReader central(archive, directoryOffset);
    // End of the previous entry's data, so local headers must follow each other in
    // central-directory order without overlap.
    qsizetype dataEnd = 0;
    for (int i = 0; i < entryCount; ++i) {
        expect(central.u32() == 0x02014b50, "central header signature");
        ZipEntry entry;
        entry.madeBy = central.u16();
        central.u16(); // version needed
        entry.flags = central.u16();
        entry.method = central.u16();
        entry.dosTime = central.u16();
        entry.dosDate = central.u16();
        const quint32 crc = central.u32();
        const quint32 compressedSize = central.u32();
        const quint32 size = central.u32();
        const quint16 nameSize = central.u16();
        const quint16 extraSize = central.u16();
        const quint16 entryCommentSize = central.u16();
        central.u16(); // disk
        central.u16(); // internal attributes
        entry.externalAttributes = central.u32();
        const quint32 localOffset = central.u32();
        entry.name = central.bytes(nameSize);
        const QByteArray centralExtra = central.bytes(extraSize);
        central.bytes(entryCommentSize);

        // Each central record points to its local header, which is read independently and compared
        // field by field.
        ByteReader local(archive, localOffset);
        expect(local.u32() == 0x04034b50, "local header signature");
        local.u16();
        const quint16 localFlags = local.u16();
        expect(local.u16() == entry.method, "local method differs");
        expect(local.u16() == entry.dosTime && local.u16() == entry.dosDate, "local time differs");
        const quint32 localCrc = local.u32();
        const quint32 localCompressed = local.u32();
        const quint32 localSize = local.u32();
        const quint16 localNameSize = local.u16();
        const quint16 localExtraSize = local.u16();
        expect(local.bytes(localNameSize) == entry.name, "local name differs");
        const QByteArray localExtra = local.bytes(localExtraSize);
        expect((localFlags & 0x0800) == (entry.flags & 0x0800), "local UTF-8 flag differs");
        // When bit 3 is set, the local CRC and sizes may be zero and only the central values hold,
        // so they are compared only without a data descriptor.
        if (!(localFlags & 0x0008)) {
            expect(localCrc == crc && localCompressed == compressedSize && localSize == size,
                   "local sizes differ");
        }
        expect(local.pos() >= dataEnd, "entries overlap");
        // The compressed data starts right after the local name and extra field; its length comes
        // from the central record.
        const QByteArray raw = local.bytes(compressedSize);
        dataEnd = local.pos();
        expect(dataEnd <= directoryOffset, "entry data runs into the central directory");

        if (entry.method == 8)
            entry.data = inflateRaw(raw, size);
        else
            entry.data = raw;
        expect(entry.method == 8 || entry.method == 0, "unknown method");
        expect(entry.data.size() == qsizetype(size), "uncompressed size differs");
        // crc32(0, Z_NULL, 0) yields zlib's initial CRC value, to which the whole content is then
        // added.
        const uLong actualCrc =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(entry.data.constData()),
                  uInt(entry.data.size()));
        expect(actualCrc == crc, "CRC-32 differs");
        // The local extra field is tried first and the central one only when the local one has no
        // usable timestamp.
        entry.unixMtime = extendedMtime(localExtra);
        if (!entry.unixMtime)
            entry.unixMtime = extendedMtime(centralExtra);
        entries.append(entry);
    }
    // After the last record the reader must land exactly on the end record, which checks the
    // declared directory size.
    expect(central.pos() == end, "central directory size differs");
    return entries;
}

// Throws when the file cannot be opened; otherwise the whole file is parsed with readZip.
QList<ZipEntry> readZipFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return readZip(file.readAll());
}

// DOS dates hold years since 1980 in bits 9–15, the month in bits 5–8 and the day in bits 0–4.
// Times hold the hour in bits 11–15, the minute in bits 5–10 and seconds divided by two in bits
// 0–4, so 0x5A8F reads as 11:20:30. The result is a local wall-clock time.
QDateTime dosDateTime(const ZipEntry& entry) {
    const QDate date(1980 + (entry.dosDate >> 9), (entry.dosDate >> 5) & 0xF, entry.dosDate & 0x1F);
    const QTime time(entry.dosTime >> 11, (entry.dosTime >> 5) & 0x3F, (entry.dosTime & 0x1F) * 2);
    return QDateTime(date, time);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Includes hidden and system entries, so a leftover temporary file with a dot name still shows,
// and sorts by name so lists can be compared.
QStringList folderEntries(const QString& path) {
    return QDir(path).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Sets only title and content; every other field keeps its default.
MetaCard card(const QString& title, const QString& content = {}) {
    return MetaCard({.title = title, .content = content});
}

// A card holding just an id and a title, used as a parent or child entry of another card.
MetaCard link(const QString& id, const QString& title) {
    return MetaCard({.id = id, .title = title});
}

// One card per title with empty content, in the given order.
QList<MetaCard> cardsTitled(const QStringList& titles) {
    QList<MetaCard> cards;
    for (const QString& title : titles)
        cards.append(card(title));
    return cards;
}

// A long text that deflate cannot squeeze to nothing: several deflate blocks.
QString noisyText(int size) {
    QString text;
    text.reserve(size);
    // A fixed seed gives the same text on every run, so sizes and bytes are repeatable.
    quint32 state = 12345;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        // The upper bits of the state pick one of 40 outcomes: 26 letters, 10 spaces and 4
        // newlines.
        const quint32 roll = (state >> 16) % 40;
        text += roll < 26 ? QChar(u'a' + roll) : roll < 36 ? QChar(u' ') : QChar(u'\n');
    }
    return text;
}

QString repeated(QChar c, qsizetype count) {
    return QString(count, c);
}

} // namespace

// Data-driven slots come in pairs: the _data slot builds the table rows and its partner fetches
// and checks each row.
class TestMarkdownExport : public QObject {
    Q_OBJECT

private slots:
    void entryTitle_data();
    void entryTitle();
    void referenceCards_data();
    void referenceCards();
    void cardText_data();
    void cardText();
    void entryNames_data();
    void entryNames();
    void archiveName();

    void archiveHoldsEveryCardInOrder();
    void entryTimes_data();
    void entryTimes();
    void emptyListGivesEmptyArchive();
    void replacesExistingFileWhole();
    void failureKeepsOldFileAndLeavesNothing_data();
    void failureKeepsOldFileAndLeavesNothing();
    void progressEndsWithTotal_data();
    void progressEndsWithTotal();
    void generatedBytesAreTheArchive();
    void longTitlesGiveNamesThatUnpack();
};

// Rows show the title rules. A title keeps up to 240 UTF-16 units, and longer ones are cut and
// marked with "...". '/' and '\' become ':', and control characters become spaces. The name, ".md"
// included, must fit in 255 bytes of UTF-8. A cut never splits a surrogate pair.
void TestMarkdownExport::entryTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    const QString a240 = repeated(u'a', 240);
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("plain") << QStringLiteral("Alpha") << QStringLiteral("Alpha.md");
    QTest::newRow("empty") << QString() << QStringLiteral(".md");
    // 240 units is the longest title left whole; here it takes 243 bytes with the suffix.
    QTest::newRow("240 units kept whole") << a240 << a240 + QStringLiteral(".md");
    // One unit more cuts back to 240 units and adds "..." before ".md".
    QTest::newRow("241 units cut") << a240 + u'b' << a240 + QStringLiteral("....md");
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a:b.md");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a:b.md");
    // Tab, newline, carriage return, NUL, 0x1F and DEL each become a single space.
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd") + QChar(0x00) + u'e' +
                                               QChar(0x1F) + u'f' + QChar(0x7F) + u'g'
                                        << QStringLiteral("a b c d e f g.md");
    // Non-ASCII characters stay as they are, including U+0080 and the no-break space.
    QTest::newRow("non-ASCII kept") << QStringLiteral("\u00e9t\u00e9 \u0080 \u00a0")
                                    << QStringLiteral("\u00e9t\u00e9 \u0080 \u00a0.md");
    // The emoji takes units 239 and 240, so a cut at 240 would split it; the whole pair is dropped
    // and 239 units remain.
    QTest::newRow("pair straddling the cut")
        << repeated(u'a', 239) + emoji + u'b' << repeated(u'a', 239) + QStringLiteral("....md");
    // Here the emoji ends at unit 240, so it stays in front of the marker.
    QTest::newRow("pair ending at the cut")
        << repeated(u'a', 238) + emoji + u'b'
        << repeated(u'a', 238) + emoji + QStringLiteral("....md");
    // The backslash at unit 239 becomes ':', and the slash at unit 240 lies past the cut and is
    // gone.
    QTest::newRow("replacement after the cut") << repeated(u'a', 239) + QStringLiteral("\\/")
                                               << repeated(u'a', 239) + QStringLiteral(":....md");
    QTest::newRow("separator past the cut dropped")
        << a240 + u'/' << a240 + QStringLiteral("....md");
    QTest::newRow("Chinese") << QStringLiteral("内存管理/笔记")
                             << QStringLiteral("内存管理:笔记.md");
    // At most 255 bytes of UTF-8 with ".md": three bytes a Chinese character,
    // four an emoji.
    const QString nei = QString(QChar(0x5185));
    // 84 characters of three bytes plus ".md" make exactly 255 bytes.
    QTest::newRow("84 Chinese characters: 255 bytes, whole")
        << nei.repeated(84) << nei.repeated(84) + QStringLiteral(".md");
    // With the marker, 84 characters would take 258 bytes; 83 take 249 + 3 + 3 = 255.
    QTest::newRow("85 Chinese characters cut to 83")
        << nei.repeated(85) << nei.repeated(83) + QStringLiteral("....md");
    QTest::newRow("Chinese cut") << nei.repeated(250)
                                 << nei.repeated(83) + QStringLiteral("....md");
    QTest::newRow("63 emoji: 255 bytes, whole")
        << emoji.repeated(63) << emoji.repeated(63) + QStringLiteral(".md");
    // 62 emoji give 248 + 6 = 254 bytes; 63 would give 258, and the cut drops whole pairs only.
    QTest::newRow("64 emoji cut to 62, never inside a pair")
        << emoji.repeated(64) << emoji.repeated(62) + QStringLiteral("....md");
    // 200 ASCII bytes plus 16 Chinese characters plus "...md" make 254 bytes; a 17th character
    // would make 257.
    QTest::newRow("ASCII and Chinese cut by bytes")
        << QStringLiteral("a").repeated(200) + nei.repeated(30)
        << QStringLiteral("a").repeated(200) + nei.repeated(16) + QStringLiteral("....md");
    // 124 two-byte characters give 248 + 6 = 254 bytes; 125 would give 256.
    QTest::newRow("two-byte characters cut by bytes")
        << QStringLiteral("\u00e9").repeated(130)
        << QStringLiteral("\u00e9").repeated(124) + QStringLiteral("....md");
    // A lone surrogate is stored as U+FFFD, three bytes.
    QTest::newRow("lone surrogates count as stored")
        << QString(QChar(0xD800)).repeated(85)
        << QString(QChar(0xD800)).repeated(83) + QStringLiteral("....md");
}

// The title goes through card(), so every other field is default.
void TestMarkdownExport::entryTitle() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(CardToMarkdown::title(card(title)), name);
}

// Items are each wrapped in [[ ]] and joined by ", "; an empty list gives an empty string and an
// empty item gives [[]].
void TestMarkdownExport::referenceCards_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("x")} << QStringLiteral("[[x]]");
    QTest::newRow("several, empty kept")
        << QStringList{QStringLiteral("x y"), QString(), QStringLiteral("z")}
        << QStringLiteral("[[x y]], [[]], [[z]]");
}

void TestMarkdownExport::referenceCards() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(CardToMarkdown::referenceCards(items), text);
}

// Rows show the text layout: "# title", then "* id: ", then tags, parents (from) and children (to)
// lines only when non-empty and in that order, a blank line, and the content verbatim. The title
// in the text keeps its slashes, unlike the entry name.
void TestMarkdownExport::cardText_data() {
    QTest::addColumn<MetaCard>("card");
    QTest::addColumn<QString>("text");

    QTest::newRow("tags and a parent")
        << MetaCard({.id = QStringLiteral("7"),
                     .title = QStringLiteral("Alpha"),
                     .content = QStringLiteral("Hello"),
                     .tags = {QStringLiteral("x"), QStringLiteral("y")},
                     .from = {link(QStringLiteral("b"), QStringLiteral("Beta"))}})
        << QStringLiteral("# Alpha\n* id: 7\n* tags: [[x]], [[y]]\n* parents: [[Beta]]\n\nHello");
    QTest::newRow("no lists: four lines") << MetaCard({.id = QStringLiteral("X"),
                                                       .title = QStringLiteral("T"),
                                                       .content = QStringLiteral("body")})
                                          << QStringLiteral("# T\n* id: X\n\nbody");
    // With no content, the text ends with the blank line's two newlines.
    QTest::newRow("empty content ends with the blank line")
        << MetaCard({.id = QStringLiteral("X"), .title = QStringLiteral("T")})
        << QStringLiteral("# T\n* id: X\n\n");
    QTest::newRow("children only")
        << MetaCard({.id = QStringLiteral("X"),
                     .title = QStringLiteral("T"),
                     .content = QStringLiteral("c"),
                     .to = {link(QStringLiteral("1"), QStringLiteral("One")),
                            link(QStringLiteral("2"), QStringLiteral("Two"))}})
        << QStringLiteral("# T\n* id: X\n* children: [[One]], [[Two]]\n\nc");
    QTest::newRow("every list, in order; references and backlinks not listed")
        << MetaCard({.id = QStringLiteral("X"),
                     .title = QStringLiteral("T/x"),
                     .content = QStringLiteral("see [[R]]"),
                     .tags = {QStringLiteral("t")},
                     .from = {link(QStringLiteral("p"), QStringLiteral("P"))},
                     .references = {link(QStringLiteral("r"), QStringLiteral("R"))},
                     .referenced = {link(QStringLiteral("b"), QStringLiteral("B"))},
                     .to = {link(QStringLiteral("c"), QStringLiteral("C"))}})
        << QStringLiteral("# T/x\n* id: X\n* tags: [[t]]\n* parents: [[P]]\n* children: "
                          "[[C]]\n\nsee [[R]]");
    // Content is neither trimmed nor normalised: leading newlines, CRLF, tabs and trailing
    // newlines stay.
    QTest::newRow("content exactly as stored")
        << MetaCard({.id = QStringLiteral("X"),
                     .title = QStringLiteral("中文"),
                     .content = QStringLiteral("\n a\r\nb\t\n\n")})
        << QStringLiteral("# 中文\n* id: X\n\n\n a\r\nb\t\n\n");
}

void TestMarkdownExport::cardText() {
    QFETCH(MetaCard, card);
    QFETCH(QString, text);
    QCOMPARE(CardToMarkdown::content(card), text);
}

// Rows show the numbering rule. Names are given in list order, and a name already taken gets "
// (n)" with the smallest n from 2 up that is still free. Comparison is case-sensitive and happens
// after sanitising and cutting.
void TestMarkdownExport::entryNames_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("names");

    const QString a241 = repeated(u'a', 241);
    const QString cut = repeated(u'a', 240) + QStringLiteral("...");
    QTest::newRow("distinct") << QStringList{"a", "b", "A"} << QStringList{"a.md", "b.md", "A.md"};
    QTest::newRow("three equal") << QStringList{"a", "b", "a", "a"}
                                 << QStringList{"a.md", "b.md", "a (2).md", "a (3).md"};
    // "a (2)" is taken first, so the third card skips 2 and gets 3.
    QTest::newRow("number taken by a real title")
        << QStringList{"a (2)", "a", "a"} << QStringList{"a (2).md", "a.md", "a (3).md"};
    // The earlier real "a (3)" is skipped: duplicates of "a" get 2, 4 and 5.
    QTest::newRow("numbers around a real title")
        << QStringList{"a", "a (3)", "a", "a", "a"}
        << QStringList{"a.md", "a (3).md", "a (2).md", "a (4).md", "a (5).md"};
    // A real "a (2)" arriving after the generated one is itself a duplicate and is numbered in
    // turn.
    QTest::newRow("real title after a numbered one")
        << QStringList{"a", "a", "a (2)"} << QStringList{"a.md", "a (2).md", "a (2) (2).md"};
    QTest::newRow("equal after separators are replaced")
        << QStringList{"a/b", "a:b", "a\\b"} << QStringList{"a:b.md", "a:b (2).md", "a:b (3).md"};
    // Both titles cut to the same 240 units with "...", so the second is numbered.
    QTest::newRow("equal after the cut")
        << QStringList{a241, a241 + u'b'} << QStringList{cut + ".md", cut + " (2).md"};
    QTest::newRow("empty titles") << QStringList{"", ""} << QStringList{".md", " (2).md"};
    // Lone surrogates do not survive UTF-8: both titles are stored alike.
    const QString stored = QString::fromUtf8(QString(QChar(0xD800)).toUtf8());
    // Both surrogates turn into U+FFFD when converted to UTF-8, so the two names collide.
    QTest::newRow("lone surrogates") << QStringList{QString(QChar(0xD800)), QString(QChar(0xDBFF))}
                                     << QStringList{stored + ".md", stored + " (2).md"};
    // The number must not push a name past 255 bytes: the title gives way.
    const QString nei = QString(QChar(0x5185));
    // All three cut to 83 characters; the numbered ones need 4 more bytes for " (n)", so they drop
    // to 81: 243 + 3 + 4 + 3 = 253.
    QTest::newRow("equal Chinese titles at the byte limit")
        << QStringList{nei.repeated(90), nei.repeated(91), nei.repeated(92)}
        << QStringList{nei.repeated(83) + "....md", nei.repeated(81) + "... (2).md",
                       nei.repeated(81) + "... (3).md"};
    // 84 characters fit whole once (255 bytes), but with " (2)" they would take 259, so the copy
    // is cut to 81 with the marker.
    QTest::newRow("numbered whole title cut to make room")
        << QStringList{nei.repeated(84), nei.repeated(84)}
        << QStringList{nei.repeated(84) + ".md", nei.repeated(81) + "... (2).md"};
    // 80 characters plus " (2).md" take 247 bytes, so no cut is needed.
    QTest::newRow("numbered short title kept whole")
        << QStringList{nei.repeated(80), nei.repeated(80)}
        << QStringList{nei.repeated(80) + ".md", nei.repeated(80) + " (2).md"};
}

void TestMarkdownExport::entryNames() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);
    QCOMPARE(MarkdownExporter::entryNames(cardsTitled(titles)), names);
}

// Logging is switched on only while the name is made, and its earlier state is restored
// afterwards.
void TestMarkdownExport::archiveName() {
    const bool logging = Logger::instance().enabled();
    Logger::instance().setEnabled(true);
    QString name;
    const QString log = lumidex::test::capturedLog([&] { name = MarkdownExporter::archiveName(); });
    Logger::instance().setEnabled(logging);
    // The timestamp of the name is logged, so a file can be matched to its run.
    QVERIFY2(log.contains(QStringLiteral("formatted ") + name.mid(8, 12)), qPrintable(log));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^lumidex_(\\d{12})\\.zip$")).match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyMMddHHmmss")).addYears(100);
    // The stamp is local time and must lie within a minute of the current time.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
}

// Covers a repeated title, Chinese text, an emoji with a slash, a large body and linked cards, and
// checks the entries' order, names, content, methods, Unix mode and UTF-8 flag.
void TestMarkdownExport::archiveHoldsEveryCardInOrder() {
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30));
    QList<MetaCard> cards{
        MetaCard({.title = QStringLiteral("Alpha"),
                  .content = QStringLiteral("Hello [[Beta]]"),
                  .updatedAt = when,
                  .tags = {QStringLiteral("x")},
                  .from = {link(QStringLiteral("b"), QStringLiteral("Beta"))}}),
        MetaCard({.title = QStringLiteral("内存"),
                  .content = QStringLiteral("中文内容"),
                  .updatedAt = when}),
        MetaCard({.title = QStringLiteral("Alpha"),
                  .content = QStringLiteral("second Alpha"),
                  .updatedAt = when}),
        MetaCard({.title = QStringLiteral("smile \U0001F600 a/b"), .updatedAt = when}),
        MetaCard(
            {.title = QStringLiteral("big"), .content = noisyText(300'000), .updatedAt = when}),
        MetaCard({.title = QStringLiteral("Beta"),
                  .updatedAt = when,
                  .to = {link(QStringLiteral("a"), QStringLiteral("Alpha"))}}),
    };
    // The second "Alpha" is numbered, and the slash in the emoji title becomes ':'.
    const QStringList expectedNames{
        "Alpha.md", "内存.md", "Alpha (2).md", "smile \U0001F600 a:b.md", "big.md", "Beta.md"};

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cards.zip"));
    MarkdownExporter::writeMarkdownZip(MetaCardList(cards), path);
    // Only the archive may remain in the folder: no temporary file is left beside it.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("cards.zip")});

    const QList<ZipEntry> entries = readZipFile(path);
    QCOMPARE(entries.size(), cards.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries.at(i);
        const QString name = QString::fromUtf8(entry.name);
        QCOMPARE(name, expectedNames.at(i));
        QCOMPARE(entry.data, CardToMarkdown::content(cards.at(i)).toUtf8());
        // Stored or deflated, nothing a plain unzip cannot read.
        QVERIFY2(entry.method == 0 || entry.method == 8, entry.name.constData());
        // A regular file, rw-r--r--, for unzip on Unix.
        QCOMPARE(entry.madeBy >> 8, 3);
        // Octal 0100644 is the regular-file type bits plus the rw-r--r-- permissions.
        QCOMPARE(entry.externalAttributes >> 16, 0100644u);
        bool ascii = true;
        for (char c : entry.name)
            ascii = ascii && quint8(c) < 0x80;
        // The UTF-8 flag must be set exactly when the name holds a byte of 0x80 or above.
        QVERIFY2(bool(entry.flags & 0x0800) == !ascii, entry.name.constData());
        QVERIFY(!(entry.flags & 0x0001)); // not encrypted
    }
    // The large text is deflated.
    QCOMPARE(entries.at(4).method, quint16(8));
    // The noisy text is 300,000 ASCII bytes, so a smaller file shows that compression took place.
    QVERIFY(QFileInfo(path).size() < 300'000);
}

// Rows show the entry-time rule: updatedAt when valid, otherwise createdAt, as a local wall-clock
// time. Odd seconds round down. Times before the DOS range become its earliest value, and with
// neither date set the writer picks the time itself.
void TestMarkdownExport::entryTimes_data() {
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<QDateTime>("updatedAt");
    // The entry's local wall-clock time; invalid for libzip's own choice.
    QTest::addColumn<QDateTime>("dos");

    const QDateTime winter(QDate(2023, 1, 15), QTime(8, 9, 10));
    const QDateTime summer(QDate(2023, 7, 15), QTime(23, 59, 58));
    const QDateTime odd(QDate(2021, 12, 31), QTime(23, 59, 59, 900));
    const QDateTime utc(QDate(2022, 6, 1), QTime(12, 0, 1), Qt::UTC);
    // Expected value in the machine's own time zone, with the second rounded down to even as DOS
    // time stores it.
    auto wall = [](const QDateTime& time) {
        const QDateTime local = time.toLocalTime();
        return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute(),
                                             local.time().second() / 2 * 2));
    };
    QTest::newRow("updated wins") << winter << summer << summer;
    QTest::newRow("winter time") << summer << winter << winter;
    QTest::newRow("created when never updated") << winter << QDateTime() << winter;
    // 59.9 seconds loses its milliseconds, and the odd 59 rounds down to 58.
    QTest::newRow("odd second rounds down")
        << QDateTime() << odd << QDateTime(odd.date(), QTime(23, 59, 58));
    QTest::newRow("given in UTC") << QDateTime() << utc << wall(utc);
    // In Berlin both instants read 02:30 on the day summer time ends.
    QTest::newRow("autumn overlap, first")
        << QDateTime() << QDateTime(QDate(2023, 10, 29), QTime(0, 30), Qt::UTC)
        << wall(QDateTime(QDate(2023, 10, 29), QTime(0, 30), Qt::UTC));
    QTest::newRow("autumn overlap, second")
        << QDateTime() << QDateTime(QDate(2023, 10, 29), QTime(1, 30), Qt::UTC)
        << wall(QDateTime(QDate(2023, 10, 29), QTime(1, 30), Qt::UTC));
    QTest::newRow("before 1980: earliest time")
        << QDateTime(QDate(1970, 6, 1), QTime(12, 0)) << QDateTime()
        << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    QTest::newRow("no dates") << QDateTime() << QDateTime() << QDateTime();
}

// Only the time fields are set on the card; the title and everything else stay fixed.
void TestMarkdownExport::entryTimes() {
    QFETCH(QDateTime, createdAt);
    QFETCH(QDateTime, updatedAt);
    QFETCH(QDateTime, dos);
    MetaCard entryCard = card(QStringLiteral("T"));
    entryCard.setCreatedAt(createdAt.isValid() ? std::optional(createdAt) : std::nullopt);
    entryCard.setUpdatedAt(updatedAt.isValid() ? std::optional(updatedAt) : std::nullopt);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    // The write is bracketed by two clock readings to bound the time the writer picks itself.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    MarkdownExporter::writeMarkdownZip(MetaCardList({entryCard}), path);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const QList<ZipEntry> entries = readZipFile(path);
    QCOMPARE(entries.size(), 1);
    const ZipEntry& entry = entries.first();

    const QDateTime stored = dosDateTime(entry);
    QVERIFY(stored.isValid());
    if (!dos.isValid()) {
        // libzip's own choice: the time the entry was written.
        QVERIFY2(stored.toSecsSinceEpoch() >= before - 2 && stored.toSecsSinceEpoch() <= after,
                 qPrintable(stored.toString(Qt::ISODate)));
        return;
    }
    QCOMPARE(stored.date(), dos.date());
    QCOMPARE(stored.time(), dos.time());
    // Exact seconds, if the archive carries them at all.
    if (entry.unixMtime && dos.date().year() > 1980)
        QCOMPARE(*entry.unixMtime,
                 (updatedAt.isValid() ? updatedAt : createdAt).toSecsSinceEpoch());
}

// An empty list must still replace the old file and report progress once, as (0, 0).
void TestMarkdownExport::emptyListGivesEmptyArchive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.zip"));
    QVERIFY(writeFile(path, "previous archive"));
    QList<std::pair<qsizetype, qsizetype>> calls;
    MarkdownExporter::writeMarkdownZip(MetaCardList(), path, [&](qsizetype done, qsizetype total) {
        calls.append({done, total});
    });
    // 22 bytes is an end-of-central-directory record alone, with no entries and no comment.
    QCOMPARE(QFileInfo(path).size(), 22);
    QVERIFY(readZipFile(path).isEmpty());
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("empty.zip")});
    QCOMPARE(calls, (QList<std::pair<qsizetype, qsizetype>>{{0, 0}}));

    const std::optional<QByteArray> bytes = MarkdownExporter::generateMarkdownZip(MetaCardList());
    QVERIFY(bytes);
    // The in-memory result must match the written file byte for byte.
    QCOMPARE(*bytes, readAll(path));
}

void TestMarkdownExport::replacesExistingFileWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.zip"));
    // The old file is far longer than the new archive, so writing in place without truncation
    // would leave its tail.
    const QByteArray old(100'000, 'o');
    QVERIFY(writeFile(path, old));
    const QList<MetaCard> cards{card(QStringLiteral("One"), QStringLiteral("1")),
                                card(QStringLiteral("Two"), QStringLiteral("2"))};

    MarkdownExporter::writeMarkdownZip(MetaCardList(cards), path);

    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("cards.zip")});
    const QList<ZipEntry> entries = readZipFile(path);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1).data, CardToMarkdown::content(cards.at(1)).toUtf8());
    // Nothing of the longer old file may remain after the archive.
    QVERIFY(!readAll(path).contains("oooo"));
}

// Each failure appears with cards and without. "parent file" puts a regular file where the folder
// should be, "folder" makes the target path a directory, and "progress" throws from the callback
// while 300 cards are written.
void TestMarkdownExport::failureKeepsOldFileAndLeavesNothing_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("cardCount");
    QTest::newRow("folder missing") << QStringLiteral("missing folder") << 3;
    QTest::newRow("folder missing, no cards") << QStringLiteral("missing folder") << 0;
    // A folder that cannot be written, for every user root included.
    QTest::newRow("folder is a file") << QStringLiteral("parent file") << 3;
    QTest::newRow("folder is a file, no cards") << QStringLiteral("parent file") << 0;
    QTest::newRow("path is a folder") << QStringLiteral("folder") << 3;
    QTest::newRow("path is a folder, no cards") << QStringLiteral("folder") << 0;
    QTest::newRow("progress throws while writing") << QStringLiteral("progress") << 300;
}

void TestMarkdownExport::failureKeepsOldFileAndLeavesNothing() {
    QFETCH(QString, failure);
    QFETCH(int, cardCount);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<MetaCard> cards;
    for (int i = 0; i < cardCount; ++i)
        cards.append(card(QStringLiteral("card %1").arg(i), noisyText(2000)));

    // By default the folder is the temporary directory and the old archive sits at the target
    // path.
    QString folder = dir.path();
    QString path = dir.filePath(QStringLiteral("cards.zip"));
    const QByteArray old("old archive");
    MarkdownExporter::Progress progress;
    if (failure == QLatin1String("missing folder")) {
        folder = dir.filePath(QStringLiteral("missing"));
        // This folder does not exist, so its listing is empty before and must stay empty, meaning
        // no folder was created.
        path = folder + QStringLiteral("/cards.zip");
    } else if (failure == QLatin1String("parent file")) {
        // The old archive is what the path's "folder" holds.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("cards")), old));
        path = dir.filePath(QStringLiteral("cards/cards.zip"));
    } else {
        QVERIFY(writeFile(path, old));
    }
    if (failure == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
    } else if (failure == QLatin1String("progress")) {
        // Throws only at an intermediate count, so the failure comes in the middle of the write,
        // not at its start or end.
        progress = [](qsizetype done, qsizetype total) {
            if (done > 0 && done < total)
                throw std::logic_error("stop");
        };
    }
    // Snapshot of the folder, compared afterwards to show no temporary or partial file was left.
    const QStringList before = folderEntries(folder);

    bool threw = false;
    try {
        MarkdownExporter::writeMarkdownZip(MetaCardList(cards), path, progress);
    } catch (const std::logic_error& error) {
        threw = true;
        QCOMPARE(failure, QStringLiteral("progress"));
        QCOMPARE(error.what(), "stop");
    } catch (const std::runtime_error& error) {
        threw = true;
        QVERIFY2(failure != QLatin1String("progress"), error.what());
        // Write failures must name the target path in their message.
        QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
    }
    // Every row must fail with one of the two exceptions.
    QVERIFY(threw);

    QCOMPARE(folderEntries(folder), before);
    // The directory target stays empty, the blocking file keeps its bytes, and otherwise the old
    // archive is intact.
    if (failure == QLatin1String("folder"))
        QVERIFY(folderEntries(path).isEmpty());
    else if (failure == QLatin1String("parent file"))
        QCOMPARE(readAll(dir.filePath(QStringLiteral("cards"))), old);
    else if (failure != QLatin1String("missing folder"))
        QCOMPARE(readAll(path), old);
}

void TestMarkdownExport::progressEndsWithTotal_data() {
    QTest::addColumn<int>("cardCount");
    QTest::newRow("one card") << 1;
    QTest::newRow("some cards") << 37;
    QTest::newRow("many cards") << 2500;
}

// Records every progress call made while the cards are written.
void TestMarkdownExport::progressEndsWithTotal() {
    QFETCH(int, cardCount);
    QList<MetaCard> cards;
    for (int i = 0; i < cardCount; ++i)
        cards.append(card(QStringLiteral("c%1").arg(i), noisyText(300)));
    QTemporaryDir dir;
    QList<std::pair<qsizetype, qsizetype>> calls;
    MarkdownExporter::writeMarkdownZip(MetaCardList(cards), dir.filePath(QStringLiteral("p.zip")),
                                       [&](qsizetype done, qsizetype total) {
                                           calls.append({done, total});
                                       });

    QVERIFY(!calls.isEmpty());
    // The last call must report all cards done.
    QCOMPARE(calls.last(), (std::pair<qsizetype, qsizetype>(cardCount, cardCount)));
    // The number of calls stays at most 102 however many cards there are, so 2500 cards do not
    // mean 2500 calls.
    QVERIFY2(calls.size() <= 102, qPrintable(QString::number(calls.size())));
    qsizetype previous = -1;
    qsizetype between = 0;
    for (const auto& [done, total] : calls) {
        QCOMPARE(total, qsizetype(cardCount));
        // done must rise strictly and total must never change.
        QVERIFY(done > previous);
        previous = done;
        // Counts only the calls strictly between the start and the end.
        between += done > 0 && done < total ? 1 : 0;
    }
    // Progress must advance during the write, not only jump at the end.
    if (cardCount >= 37)
        QVERIFY2(between >= 10, qPrintable(QString::number(between)));
}

// A fixed updatedAt gives every entry the same time in both runs, so the generated and written
// archives can match byte for byte.
void TestMarkdownExport::generatedBytesAreTheArchive() {
    const QDateTime when(QDate(2020, 2, 29), QTime(6, 7, 8));
    QList<MetaCard> cards;
    const QStringList titles{
        "x", "y/z", "x", "内存", QString(QChar(0xD800)), QString(QChar(0xDBFF))};
    for (const QString& title : titles)
        cards.append(MetaCard({.title = title, .content = title + u'!', .updatedAt = when}));
    const std::optional<QByteArray> bytes =
        MarkdownExporter::generateMarkdownZip(MetaCardList(cards));
    QVERIFY(bytes);
    const QList<ZipEntry> entries = readZip(*bytes);
    QStringList names;
    for (const ZipEntry& entry : entries)
        names.append(QString::fromUtf8(entry.name));
    // Names in the archive must be exactly those entryNames gives for the same cards, the lone
    // surrogates included.
    QCOMPARE(names, MarkdownExporter::entryNames(cards));
    QCOMPARE(names.mid(0, 4), (QStringList{"x.md", "y:z.md", "x (2).md", "内存.md"}));
    QCOMPARE(names.size(), titles.size());
    QCOMPARE(entries.at(2).data, CardToMarkdown::content(cards.at(2)).toUtf8());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("same.zip"));
    MarkdownExporter::writeMarkdownZip(MetaCardList(cards), path);
    // Writing the same cards to disk must yield the generated bytes.
    QCOMPARE(*bytes, readAll(path));
}

// Names that the archive holds are names a file system takes: at most 255
// bytes, valid UTF-8, one per card; the system's unzip unpacks them all.
void TestMarkdownExport::longTitlesGiveNamesThatUnpack() {
    // Titles are repeated and sized so that cutting and numbering both press on the 255-byte
    // limit.
    const QString nei = QString(QChar(0x5185));
    const QString emoji = QStringLiteral("\U0001F600");
    const QStringList titles{nei.repeated(100),
                             nei.repeated(100),
                             nei.repeated(101),
                             nei.repeated(84),
                             nei.repeated(84),
                             emoji.repeated(70),
                             emoji.repeated(70),
                             QStringLiteral("a").repeated(250) + nei,
                             QStringLiteral("a").repeated(250) + nei,
                             nei.repeated(50) + QStringLiteral("/") + emoji.repeated(30),
                             QString(QChar(0xD800)).repeated(90)};
    QList<MetaCard> cards;
    for (const QString& title : titles)
        cards.append(card(title, QStringLiteral("body of ") + title));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.zip"));
    MarkdownExporter::writeMarkdownZip(MetaCardList(cards), path);

    const QList<ZipEntry> entries = readZipFile(path);
    QCOMPARE(entries.size(), cards.size());
    QSet<QByteArray> names;
    for (const ZipEntry& entry : entries) {
        QVERIFY2(entry.name.size() <= 255,
                 qPrintable(QStringLiteral("%1 bytes").arg(entry.name.size())));
        // A strict decoder reports invalid UTF-8, such as a multi-byte character cut in half.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString name = decoder.decode(entry.name);
        QVERIFY2(!decoder.hasError(), entry.name.constData());
        QVERIFY(name.endsWith(QLatin1String(".md")));
        names.insert(entry.name);
    }
    // The set removes duplicates, so equal sizes mean every name is unique.
    QCOMPARE(names.size(), entries.size());

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        QSKIP("unzip is not installed (scripts/install-deps.sh installs it)");
    const QString out = dir.filePath(QStringLiteral("out"));
    QProcess process;
    // -q keeps unzip quiet and -d sets the folder to unpack into.
    process.start(unzip, {QStringLiteral("-q"), path, QStringLiteral("-d"), out});
    // Waits up to 60 seconds for unzip to finish.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    // One unpacked file per card shows that no entry was renamed onto another or refused.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), cards.size());
    // Each unpacked file, found by its archived name, must hold that card's Markdown text.
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(readAll(QDir(out).filePath(QString::fromUtf8(entries.at(i).name))),
                 CardToMarkdown::content(cards.at(i)).toUtf8());
}

// Runs the tests with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestMarkdownExport)
#include "tst_markdown_export.moc"
