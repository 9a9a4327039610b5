// Conversions of MetaCard: rows, JSON, text form.
#include "MetaCard.h"

#include "MetaCardData.h"
#include "core/db/Rows.h"
#include "core/util/Id.h"
#include "core/util/TimeUtil.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumidex {

namespace {

// Turns an invalid QDateTime into absent and wraps a valid one.
std::optional<QDateTime> presentIfValid(const QDateTime& time) {
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// An absent date is written as JSON null, a present one as toIsoLocal text.
QJsonValue dateToJson(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(toIsoLocal(*time)) : QJsonValue(QJsonValue::Null);
}

// Any non-string value, including null and a missing key, reads as absent, and so does a string
// that fromIsoLocal turns into an invalid time.
std::optional<QDateTime> dateFromJson(const QJsonValue& value) {
    return value.isString() ? presentIfValid(fromIsoLocal(value.toString())) : std::nullopt;
}

// Each link card goes through toJson, so a link card with cut content makes this throw.
QJsonArray cardsToJson(const QList<MetaCard>& cards) {
    QJsonArray array;
    for (const MetaCard& card : cards)
        array.append(card.toJson());
    return array;
}

// A value that is not an array gives an empty list; an item that is not an object reads as an
// empty object, which fromJson turns into a card with a new id and empty texts.
QList<MetaCard> cardsFromJson(const QJsonValue& value) {
    QList<MetaCard> cards;
    const QJsonArray array = value.toArray();
    cards.reserve(array.size());
    for (const QJsonValue& item : array)
        cards.append(MetaCard::fromJson(item.toObject()));
    return cards;
}

void appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// Puts a comma before every key except one that directly follows the opening brace, so the first
// key of an object must be appended right after '{'.
void appendKey(QString& out, const char* key) {
    if (!out.endsWith(QLatin1Char('{')))
        out += QLatin1Char(',');
    out += QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":");
}

void appendJsonDate(QString& out, const std::optional<QDateTime>& time) {
    if (time)
        appendJsonString(out, toIsoLocal(*time));
    else
        out += QLatin1String("null");
}

// Declared ahead because it and appendJsonCards call each other for the nested link cards.
void appendJsonCard(QString& out, const MetaCard& card);

void appendJsonCards(QString& out, const QList<MetaCard>& cards) {
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendJsonCard(out, cards[i]);
    }
    out += QLatin1Char(']');
}

// Keys come in field order and match the keys toJson uses; tags are written inline as strings, and
// the four link lists recurse into full card objects.
void appendJsonCard(QString& out, const MetaCard& card) {
    out += QLatin1Char('{');
    appendKey(out, "id");
    appendJsonString(out, card.id());
    appendKey(out, "title");
    appendJsonString(out, card.title());
    appendKey(out, "content");
    appendJsonString(out, card.content());
    appendKey(out, "createdAt");
    appendJsonDate(out, card.createdAt());
    appendKey(out, "updatedAt");
    appendJsonDate(out, card.updatedAt());
    appendKey(out, "tags");
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < card.tags().size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        appendJsonString(out, card.tags()[i]);
    }
    out += QLatin1Char(']');
    appendKey(out, "from");
    appendJsonCards(out, card.from());
    appendKey(out, "references");
    appendJsonCards(out, card.references());
    appendKey(out, "referenced");
    appendJsonCards(out, card.referenced());
    appendKey(out, "to");
    appendJsonCards(out, card.to());
    out += QLatin1Char('}');
}

// Absent dates print as the word null in log text.
QString dateText(const std::optional<QDateTime>& time) {
    return time ? toIsoLocal(*time) : QStringLiteral("null");
}

// Nested cards print through toString, so each link shows all its fields; entries are joined by
// comma and space inside brackets.
QString cardsText(const QList<MetaCard>& cards) {
    QStringList parts;
    parts.reserve(cards.size());
    for (const MetaCard& card : cards)
        parts.append(card.toString());
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Takes a card that already carries the row's id and fills everything else; setContent also clears
// any cut, and the dates pass presentIfValid before the setters' own validity check.
template <class Row>
MetaCard cardFromRow(MetaCard card, const Row& row, const MetaCard::Lists& lists) {
    card.setTitle(row.title);
    card.setContent(row.content);
    card.setCreatedAt(presentIfValid(row.createdAt));
    card.setUpdatedAt(presentIfValid(row.updatedAt));
    card.setTags(lists.tags);
    card.setFrom(lists.from);
    card.setReferences(lists.references);
    card.setReferenced(lists.referenced);
    card.setTo(lists.to);
    return card;
}

} // namespace

MetaCard MetaCard::fromRow(const MetaCardRow& row) {
    return fromRow(row, Lists{});
}

MetaCard MetaCard::fromRow(const MetaCardTrashRow& row) {
    return fromRow(row, Lists{});
}

// Init carries only the id, so no new id is generated; cardFromRow overwrites every other field.
MetaCard MetaCard::fromRow(const MetaCardRow& row, const Lists& lists) {
    return cardFromRow(MetaCard(Init{.id = row.id}), row, lists);
}

MetaCard MetaCard::fromRow(const MetaCardTrashRow& row, const Lists& lists) {
    return cardFromRow(MetaCard(Init{.id = row.id}), row, lists);
}

// Starts from a card without id so newId runs only when `id` is missing or not a string; writing
// through `d` here copies nothing because the data was just made and is not shared. Non-string
// title, content or tag items read as empty strings.
MetaCard MetaCard::fromJson(const QJsonObject& json) {
    const QJsonValue id = json.value(QLatin1String("id"));
    MetaCard card(WithoutId{});
    card.d->id = id.isString() ? id.toString() : newId();
    card.d->title = json.value(QLatin1String("title")).toString();
    card.d->content = json.value(QLatin1String("content")).toString();
    card.d->createdAt = dateFromJson(json.value(QLatin1String("createdAt")));
    card.d->updatedAt = dateFromJson(json.value(QLatin1String("updatedAt")));
    const QJsonArray tags = json.value(QLatin1String("tags")).toArray();
    card.d->tags.reserve(tags.size());
    for (const QJsonValue& tag : tags)
        card.d->tags.append(tag.toString());
    card.d->from = cardsFromJson(json.value(QLatin1String("from")));
    card.d->references = cardsFromJson(json.value(QLatin1String("references")));
    card.d->referenced = cardsFromJson(json.value(QLatin1String("referenced")));
    card.d->to = cardsFromJson(json.value(QLatin1String("to")));
    return card;
}

// Invalid JSON, or a top-level array, yields nothing.
std::optional<MetaCard> MetaCard::fromJsonBytes(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

// Checks completeness first; QJsonObject keeps its keys sorted, so this key order differs from
// toJsonBytes.
QJsonObject MetaCard::toJson() const {
    requireCompleteContent();
    QJsonObject json;
    json.insert(QLatin1String("id"), d->id);
    json.insert(QLatin1String("title"), d->title);
    json.insert(QLatin1String("content"), d->content);
    json.insert(QLatin1String("createdAt"), dateToJson(d->createdAt));
    json.insert(QLatin1String("updatedAt"), dateToJson(d->updatedAt));
    json.insert(QLatin1String("tags"), QJsonArray::fromStringList(d->tags));
    json.insert(QLatin1String("from"), cardsToJson(d->from));
    json.insert(QLatin1String("references"), cardsToJson(d->references));
    json.insert(QLatin1String("referenced"), cardsToJson(d->referenced));
    json.insert(QLatin1String("to"), cardsToJson(d->to));
    return json;
}

// Built by hand so the keys keep field order, then encoded as UTF-8.
QByteArray MetaCard::toJsonBytes() const {
    requireCompleteContent();
    QString out;
    appendJsonCard(out, *this);
    return out.toUtf8();
}

// toJson throws for a cut card, so a copy with cutFromLength -1 is serialized instead; that write
// detaches `whole`, leaving this card still cut. The parsed copy owns fresh data for itself and
// every nested list, and then gets the original cut length back, so its content is still only the
// beginning.
MetaCard MetaCard::clone() const {
    MetaCard whole = *this;
    whole.d->cutFromLength = -1;
    MetaCard copy = fromJson(whole.toJson());
    copy.d->cutFromLength = d->cutFromLength;
    return copy;
}

// Throws through requireCompleteContent for a cut card; updatedAt is the clock time of this call,
// not the card's stored value.
MetaCardRowsCompanion MetaCard::toMetaCardRow() const {
    requireCompleteContent();
    MetaCardRowsCompanion row;
    row.id = d->id;
    row.title = d->title;
    row.content = d->content;
    row.createdAt = d->createdAt;
    row.updatedAt = QDateTime::currentDateTime();
    return row;
}

MetaCardTrashRowsCompanion MetaCard::toDeletedMetaCardRow() const {
    requireCompleteContent();
    MetaCardTrashRowsCompanion row;
    row.id = d->id;
    // Example: tags a and b become the text ["a","b"]; with no tags, `tags` stays unset.
    if (!d->tags.isEmpty()) {
        row.tags = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(d->tags)).toJson(QJsonDocument::Compact));
    }
    row.title = d->title;
    row.content = d->content;
    row.createdAt = d->createdAt;
    row.updatedAt = QDateTime::currentDateTime();
    return row;
}

// Prints the content as held, so a cut card shows only its beginning; tags are joined with comma
// and space inside brackets.
QString MetaCard::toString() const {
    return QLatin1String("MetaCard{id: ") + d->id + QLatin1String(", title: ") + d->title +
           QLatin1String(", content: ") + d->content + QLatin1String(", createdAt: ") +
           dateText(d->createdAt) + QLatin1String(", updatedAt: ") + dateText(d->updatedAt) +
           QLatin1String(", tags: [") + d->tags.join(QLatin1String(", ")) +
           QLatin1String("], from: ") + cardsText(d->from) + QLatin1String(", references: ") +
           cardsText(d->references) + QLatin1String(", referenced: ") + cardsText(d->referenced) +
           QLatin1String(", to: ") + cardsText(d->to) + QLatin1Char('}');
}

} // namespace lumidex
