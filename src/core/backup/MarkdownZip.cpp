#include "MarkdownZip.h"

#include "CardToMarkdown.h"

#include <zip.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace lumidex::MarkdownZip {

namespace {

// Deflate at its fastest level, and not at all for short cards: zlib sets up
// about 256 KB of state per entry, which for a typical collection (half of
// the cards under 170 bytes) costs more time than deflating them saves space.
// At 100,000 cards, storing those under 512 characters took the export from
// about 3.5 s to 2.3 s for a 9 % larger archive.
constexpr zip_uint32_t kDeflateLevel = 1;
constexpr qsizetype kStoreBelow = 512;
// rw-r--r--: libzip's default of rw-rw-rw- would let unzip create
// world-writable files.
constexpr zip_uint32_t kUnixFileMode = 0100644;
// The finished archive goes to the sink in pieces of this size.
constexpr zip_uint64_t kCopyChunk = 1 << 20;

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

struct ZipError {
    zip_error_t error;
    ZipError() { zip_error_init(&error); }
    ~ZipError() { zip_error_fini(&error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
};

[[noreturn]] void fail(const QString& target, const QString& what, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Markdown export to %1: %2: %3").arg(target, what, reason).toStdString());
}

[[noreturn]] void fail(const QString& target, const QString& what, zip_t* archive) {
    fail(target, what, QString::fromUtf8(zip_strerror(archive)));
}

[[noreturn]] void fail(const QString& target, const QString& what, zip_source_t* source) {
    fail(target, what, QString::fromUtf8(zip_error_strerror(zip_source_error(source))));
}

// Turns libzip's fraction of zip_close into cards done: libzip gives every
// entry an equal share of the fraction, so the mapping is linear. An exception
// from the caller's callback must not unwind through libzip's C frames: it is
// kept and makes the cancel callback stop the write.
class ProgressRelay {
public:
    ProgressRelay(const Progress& progress, qsizetype total)
        : m_progress(progress), m_total(total), m_step(qMax<qsizetype>(1, total / 100)) {}

    void install(zip_t* archive) {
        if (!m_progress)
            return;
        zip_register_progress_callback_with_state(archive, 0.01, &ProgressRelay::onProgress,
                                                  nullptr, this);
        zip_register_cancel_callback_with_state(archive, &ProgressRelay::onCancel, nullptr, this);
    }

    void rethrowFailure() const {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static void onProgress(zip_t*, double fraction, void* state) {
        auto* self = static_cast<ProgressRelay*>(state);
        if (self->m_failure)
            return;
        // The last card is reported once the archive is complete.
        const qsizetype done = qMin(self->m_total - 1, qsizetype(fraction * double(self->m_total)));
        if (done < self->m_reported + self->m_step)
            return;
        self->m_reported = done;
        try {
            self->m_progress(done, self->m_total);
        } catch (...) {
            self->m_failure = std::current_exception();
        }
    }

    static int onCancel(zip_t*, void* state) {
        return static_cast<ProgressRelay*>(state)->m_failure ? 1 : 0;
    }

    const Progress m_progress;
    const qsizetype m_total;
    const qsizetype m_step;
    qsizetype m_reported = 0;
    std::exception_ptr m_failure;
};

// The modification time of a card's entry: last edit, else creation.
std::optional<QDateTime> entryTime(const MetaCard& card) {
    return card.updatedAt() ? card.updatedAt() : card.createdAt();
}

// The local wall-clock time as the archive stores it: whole even seconds,
// 1980 to 2107. Taken from the date-time's own fields: the round trip through
// epoch seconds (mktime, then libzip's localtime) stats the zone file twice
// per entry when TZ is unset, about 0.5 s for 100,000 cards.
std::pair<zip_uint16_t, zip_uint16_t> dosTime(const QDateTime& time) {
    QDateTime local = time.toLocalTime();
    if (local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    else if (local.date().year() > 2107)
        local = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate date = local.date();
    const QTime clock = local.time();
    return {zip_uint16_t((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2)),
            zip_uint16_t(((date.year() - 1980) << 9) | (date.month() << 5) | date.day())};
}

// An entry's text, made when libzip reads the entry in zip_close and dropped
// right after, so that only one card's text exists at a time. Owned by its
// zip source, which deletes it on ZIP_SOURCE_FREE.
class EntrySource {
public:
    explicit EntrySource(const MetaCard& card) : m_card(card) { zip_error_init(&m_error); }
    ~EntrySource() { zip_error_fini(&m_error); }
    EntrySource(const EntrySource&) = delete;
    EntrySource& operator=(const EntrySource&) = delete;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* self = static_cast<EntrySource*>(state);
        if (command == ZIP_SOURCE_FREE) {
            delete self;
            return 0;
        }
        try {
            return self->handle(data, length, command);
        } catch (const std::bad_alloc&) {
            zip_error_set(&self->m_error, ZIP_ER_MEMORY, 0);
        } catch (...) {
            zip_error_set(&self->m_error, ZIP_ER_INTERNAL, 0);
        }
        return -1;
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) {
                zip_error_set(&m_error, ZIP_ER_INVAL, 0);
                return -1;
            }
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // libzip asks again after reading; the text is gone by then.
            if (m_size < 0)
                m_size = text().size();
            stat->size = zip_uint64_t(m_size);
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
            text();
            m_position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const qsizetype count =
                qsizetype(qMin<zip_uint64_t>(length, zip_uint64_t(m_text->size() - m_position)));
            std::memcpy(data, m_text->constData() + m_position, std::size_t(count));
            m_position += count;
            return count;
        }
        case ZIP_SOURCE_CLOSE:
            m_text.reset();
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    const QByteArray& text() {
        if (!m_text) {
            m_text = CardToMarkdown::content(m_card).toUtf8();
            m_size = m_text->size();
        }
        return *m_text;
    }

    const MetaCard& m_card; // the list outlives the archive
    std::optional<QByteArray> m_text;
    qsizetype m_size = -1;
    qsizetype m_position = 0;
    zip_error_t m_error;
};

// The archive of at least one card, built in memory: written to a file,
// libzip's per-entry seeks and small writes cost more system time than the
// compression itself. The returned source holds the finished archive.
ZipSource buildArchive(const MetaCardList& cards, const QStringList& names, const QString& target,
                       ProgressRelay& relay) {
    ZipError error;
    ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error.error));
    if (!buffer)
        fail(target, QStringLiteral("cannot create archive"), zip_error_strerror(&error.error));
    ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error.error));
    if (!archive)
        fail(target, QStringLiteral("cannot create archive"), zip_error_strerror(&error.error));
    // The archive took the first reference; the finished bytes are read after
    // zip_close releases it.
    zip_source_keep(buffer.get());

    for (qsizetype i = 0; i < cards.size(); ++i) {
        const MetaCard& card = cards.at(i);
        auto state = std::make_unique<EntrySource>(card);
        ZipSource source(zip_source_function(archive.get(), &EntrySource::callback, state.get()));
        if (!source)
            fail(target, QStringLiteral("cannot add entry"), archive.get());
        (void)state.release(); // deleted with the source
        const zip_int64_t index = zip_file_add(archive.get(), names.at(i).toUtf8().constData(),
                                               source.get(), ZIP_FL_ENC_UTF_8);
        if (index < 0)
            fail(target, QStringLiteral("cannot add entry \"%1\"").arg(names.at(i)), archive.get());
        (void)source.release(); // owned by the archive now
        const bool store = card.content().size() < kStoreBelow;
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index),
                                     store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     store ? 0 : kDeflateLevel) < 0)
            fail(target, QStringLiteral("cannot set compression"), archive.get());
        if (zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             kUnixFileMode << 16) < 0)
            fail(target, QStringLiteral("cannot set file mode"), archive.get());
        if (const std::optional<QDateTime> time = entryTime(card)) {
            const auto [clock, date] = dosTime(*time);
            if (zip_file_set_dostime(archive.get(), zip_uint64_t(index), clock, date, 0) < 0)
                fail(target, QStringLiteral("cannot set modification time"), archive.get());
        }
    }

    relay.install(archive.get());
    if (zip_close(archive.get()) < 0) {
        relay.rethrowFailure();
        fail(target, QStringLiteral("cannot write archive"), archive.get());
    }
    (void)archive.release(); // freed by zip_close
    return buffer;
}

// Hands the archive held by `source` to `sink` piece by piece.
void readArchive(zip_source_t* source, const QString& target, const Sink& sink) {
    if (zip_source_open(source) < 0)
        fail(target, QStringLiteral("cannot read archive"), source);
    struct Closer {
        zip_source_t* source;
        ~Closer() { zip_source_close(source); }
    } closer{source};
    QByteArray chunk(qsizetype(kCopyChunk), Qt::Uninitialized);
    while (true) {
        const zip_int64_t read = zip_source_read(source, chunk.data(), kCopyChunk);
        if (read < 0)
            fail(target, QStringLiteral("cannot read archive"), source);
        if (read == 0)
            return;
        sink(chunk.constData(), qsizetype(read));
    }
}

} // namespace

QByteArray emptyArchive() {
    // The end-of-central-directory record alone.
    QByteArray record(22, '\0');
    record[0] = 'P';
    record[1] = 'K';
    record[2] = 5;
    record[3] = 6;
    return record;
}

void write(const MetaCardList& cards, const QStringList& names, const QString& target,
           const Progress& progress, const Sink& sink) {
    ProgressRelay relay(progress, cards.size());
    const ZipSource archive = buildArchive(cards, names, target, relay);
    readArchive(archive.get(), target, sink);
}

} // namespace lumidex::MarkdownZip
