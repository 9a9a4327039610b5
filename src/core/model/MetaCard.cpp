/*
 * Implements the card's accessors, setters, tag and parent edits, text helpers, equality and
 * hashing over a shared data pointer. Reads go through const access to `d`, while any write
 * through non-const `d->` detaches the shared data first, so other copies stay unchanged. The
 * content is either complete or cut: `cutFromLength` is -1 for the whole text and the full length
 * otherwise. In this file only setContent and setContentBeginning set it, and
 * requireCompleteContent is the check that the conversions run before writing a card out.
 */
#include "MetaCard.h"

#include "MetaCardData.h"
#include "TextUtil.h"
#include "core/util/Id.h"

#include <stdexcept>

namespace lumidex {

namespace {

// Keeps a time only when it is present and valid, so an invalid QDateTime is stored as absent and
// never reaches JSON or rows.
std::optional<QDateTime> validOrAbsent(const std::optional<QDateTime>& time) {
    return time && time->isValid() ? time : std::nullopt;
}

// The units that end a line for referenceTitles: newline, carriage return, U+2028 and U+2029; a
// reference cannot span any of them.
bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

// Allocates empty data with no id, so that constructors and fromJson, which assign an id right
// after, do not call newId when they already have one.
MetaCard::MetaCard(WithoutId) : d(new MetaCardData) {}

MetaCard::MetaCard() : MetaCard(WithoutId{}) {
    d->id = newId();
}

// Dates go through validOrAbsent; cutFromLength keeps its default -1, so a card built this way is
// complete.
MetaCard::MetaCard(const Init& init) : MetaCard(WithoutId{}) {
    d->id = init.id ? *init.id : newId();
    d->title = init.title;
    d->content = init.content;
    d->createdAt = validOrAbsent(init.createdAt);
    d->updatedAt = validOrAbsent(init.updatedAt);
    d->tags = init.tags;
    d->from = init.from;
    d->references = init.references;
    d->referenced = init.referenced;
    d->to = init.to;
}

// Defined here rather than in the header because QSharedDataPointer needs the complete
// MetaCardData type to copy and delete it.
MetaCard::MetaCard(const MetaCard& other) = default;
MetaCard::MetaCard(MetaCard&& other) noexcept = default;
MetaCard& MetaCard::operator=(const MetaCard& other) = default;
MetaCard& MetaCard::operator=(MetaCard&& other) noexcept = default;
MetaCard::~MetaCard() = default;

const QString& MetaCard::id() const {
    return d->id;
}
const QString& MetaCard::title() const {
    return d->title;
}
const QString& MetaCard::content() const {
    return d->content;
}
// Example: after setContentBeginning("abc", 10) the held size is 3 but this returns 10; for a
// complete card it is the held size.
qsizetype MetaCard::contentLength() const {
    return d->cutFromLength < 0 ? d->content.size() : d->cutFromLength;
}
bool MetaCard::isContentComplete() const {
    return d->cutFromLength < 0;
}
const std::optional<QDateTime>& MetaCard::createdAt() const {
    return d->createdAt;
}
const std::optional<QDateTime>& MetaCard::updatedAt() const {
    return d->updatedAt;
}
const QStringList& MetaCard::tags() const {
    return d->tags;
}
const QList<MetaCard>& MetaCard::from() const {
    return d->from;
}
const QList<MetaCard>& MetaCard::references() const {
    return d->references;
}
const QList<MetaCard>& MetaCard::referenced() const {
    return d->referenced;
}
const QList<MetaCard>& MetaCard::to() const {
    return d->to;
}

void MetaCard::setTitle(const QString& title) {
    d->title = title;
}
void MetaCard::setContent(const QString& content) {
    d->content = content;
    d->cutFromLength = -1;
}
// Example: ("abc", 10) stores "abc" with cutFromLength 10; ("abc", 3) or any smaller fullLength
// cuts nothing, so the card is complete.
void MetaCard::setContentBeginning(const QString& beginning, qsizetype fullLength) {
    d->content = beginning;
    d->cutFromLength = fullLength > beginning.size() ? fullLength : -1;
}
void MetaCard::requireCompleteContent() const {
    if (d->cutFromLength >= 0)
        throw std::logic_error("card " + d->id.toStdString() + " holds only the beginning of its content");
}
void MetaCard::setCreatedAt(const std::optional<QDateTime>& createdAt) {
    d->createdAt = validOrAbsent(createdAt);
}
void MetaCard::setUpdatedAt(const std::optional<QDateTime>& updatedAt) {
    d->updatedAt = validOrAbsent(updatedAt);
}
void MetaCard::setTags(const QStringList& tags) {
    d->tags = tags;
}
void MetaCard::setFrom(const QList<MetaCard>& from) {
    d->from = from;
}
void MetaCard::setReferences(const QList<MetaCard>& references) {
    d->references = references;
}
void MetaCard::setReferenced(const QList<MetaCard>& referenced) {
    d->referenced = referenced;
}
void MetaCard::setTo(const QList<MetaCard>& to) {
    d->to = to;
}

// The lookup goes through std::as_const so a rejected name does not detach the shared data; only
// the append writes.
void MetaCard::addTag(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || std::as_const(d)->tags.contains(trimmed))
        return;
    d->tags.append(trimmed);
}

void MetaCard::removeTag(const QString& name) {
    const qsizetype index = std::as_const(d)->tags.indexOf(name.trimmed());
    if (index >= 0)
        d->tags.removeAt(index);
}

// Duplicates are judged by id alone: a parent whose id is present is neither added again nor
// allowed to replace the existing entry, even if its title differs.
void MetaCard::addFrom(const MetaCard& parent) {
    for (const MetaCard& existing : std::as_const(d)->from) {
        if (existing.id() == parent.id())
            return;
    }
    d->from.append(parent);
}

void MetaCard::removeFrom(const MetaCard& parent) {
    // Copy the id first: `parent` may be one of the entries being removed.
    const QString parentId = parent.id();
    d->from.removeIf([&](const MetaCard& existing) { return existing.id() == parentId; });
}

QStringList MetaCard::fromIds() const {
    QStringList ids;
    ids.reserve(d->from.size());
    for (const MetaCard& parent : d->from)
        ids.append(parent.id());
    return ids;
}

QStringList MetaCard::referenceTitles() const {
    // The shortest "[[…]]" that does not cross a line terminator, as the
    // pattern \[\[(.*?)\]\] finds it.
    QStringList titles;
    const QString& text = d->content;
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Example: for [[x]], a blank, [[y, a line break, ]], a blank, [[]] the result is "x" and "":
    // the second start meets the line break before any closing pair and is dropped, and an empty
    // pair gives an empty title.
    while (i + 1 < size) {
        if (text[i] != u'[' || text[i + 1] != u'[') {
            ++i;
            continue;
        }
        qsizetype j = i + 2;
        while (j + 1 < size && !isLineTerminator(text[j]) &&
               !(text[j] == u']' && text[j + 1] == u']'))
            ++j;
        // The scan reached the end without a closing pair or terminator, so no later start can
        // close either and the search stops.
        if (j + 1 >= size)
            break;
        if (isLineTerminator(text[j])) {
            // No later start before this terminator can close either.
            i = j + 1;
            continue;
        }
        // The leftmost start wins, so [[[a]] gives the title "[a"; the scan then resumes after the
        // closing pair, so pairs never overlap.
        titles.append(text.mid(i + 2, j - i - 2));
        i = j + 2;
    }
    return titles;
}

QString MetaCard::compactContent() const {
    QString text = d->content;
    // The two-unit pair is replaced first so a carriage return followed by a newline becomes one
    // blank, not two: "a", CR, LF, "b" gives "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

bool MetaCard::hasTitle() const {
    return !d->title.isEmpty();
}
bool MetaCard::hasContent() const {
    return !d->content.isEmpty();
}

QString MetaCard::humanizedUpdatedAt() const {
    return d->updatedAt ? humanizedTime(*d->updatedAt) : QString();
}

QString MetaCard::humanizedUpdatedAtWithYear() const {
    return d->updatedAt ? humanizedTime(*d->updatedAt, true) : QString();
}

// Shared copies compare equal at once; otherwise every field is compared, cutFromLength included,
// so a cut card never equals a complete card holding the same text.
bool MetaCard::operator==(const MetaCard& other) const {
    if (d == other.d)
        return true;
    return d->id == other.d->id && d->title == other.d->title && d->content == other.d->content &&
           d->cutFromLength == other.d->cutFromLength &&
           d->createdAt == other.d->createdAt && d->updatedAt == other.d->updatedAt &&
           d->tags == other.d->tags && d->from == other.d->from &&
           d->references == other.d->references && d->referenced == other.d->referenced &&
           d->to == other.d->to;
}

// Hashes every field that operator== compares except cutFromLength, so equal cards hash equally;
// an absent date contributes 0, and link cards hash recursively through this function via
// qHashRange.
size_t qHash(const MetaCard& card, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    const auto hashTime = [](const std::optional<QDateTime>& time) {
        return time ? qHash(*time) : size_t(0);
    };
    seed = combine(seed, card.id());
    seed = combine(seed, card.title());
    seed = combine(seed, card.content());
    seed = combine(seed, hashTime(card.createdAt()));
    seed = combine(seed, hashTime(card.updatedAt()));
    seed = combine(seed, qHashRange(card.tags().begin(), card.tags().end()));
    for (const QList<MetaCard>* list :
         {&card.from(), &card.references(), &card.referenced(), &card.to()})
        seed = combine(seed, qHashRange(list->begin(), list->end()));
    return seed;
}

} // namespace lumidex
