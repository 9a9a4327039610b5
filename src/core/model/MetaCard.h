#pragma once

#include "MatchType.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumidex {

struct MetaCardRow;
struct MetaCardTrashRow;
struct MetaCardRowsCompanion;
struct MetaCardTrashRowsCompanion;
class MetaCardData;
class WordMatcher;

// A card with its tags and its links to other cards. The cards in `from`
// (parents), `references`, `referenced` (backlinks) and `to` (children) are
// link cards that carry only id and title.
//
// Implicitly shared: copying is a reference-count increment and the first
// change detaches, so lists of all cards are cheap to hand around. Equality is
// by value over all ten fields.
class MetaCard {
public:
    // Every field of the constructor; omitted ones take their defaults (a new
    // identifier, empty texts and lists, no dates).
    struct Init {
        std::optional<QString> id{};
        QString title{};
        QString content{};
        std::optional<QDateTime> createdAt{};
        std::optional<QDateTime> updatedAt{};
        QStringList tags{};
        QList<MetaCard> from{};
        QList<MetaCard> references{};
        QList<MetaCard> referenced{};
        QList<MetaCard> to{};
    };

    // The lists that a stored row does not hold.
    struct Lists {
        QStringList tags{};
        QList<MetaCard> from{};
        QList<MetaCard> references{};
        QList<MetaCard> referenced{};
        QList<MetaCard> to{};
    };

    MetaCard();
    explicit MetaCard(const Init& init);
    MetaCard(const MetaCard& other);
    MetaCard(MetaCard&& other) noexcept;
    MetaCard& operator=(const MetaCard& other);
    MetaCard& operator=(MetaCard&& other) noexcept;
    ~MetaCard();

    // Lists not given are empty.
    static MetaCard fromRow(const MetaCardRow& row);
    static MetaCard fromRow(const MetaCardRow& row, const Lists& lists);
    // The trash row's own `tags` text is not read: the caller decodes it into
    // `lists`.
    static MetaCard fromRow(const MetaCardTrashRow& row);
    static MetaCard fromRow(const MetaCardTrashRow& row, const Lists& lists);

    // Missing keys read as empty; a missing id yields a new one.
    static MetaCard fromJson(const QJsonObject& json);
    // Nothing when the text is not a JSON object.
    static std::optional<MetaCard> fromJsonBytes(const QByteArray& json);
    QJsonObject toJson() const;
    // Compact JSON text with the keys in field order (a QJsonObject sorts them).
    QByteArray toJsonBytes() const;
    // Throws std::logic_error for a card whose content is cut: it would store
    // or hand out the beginning as if it were the whole text.
    void requireCompleteContent() const;

    // Deep copy through the JSON form; a cut content stays cut.
    MetaCard clone() const;

    // For an upsert of the live row: `updatedAt` is now; `createdAt` is absent
    // when the card has none, so that an insert stamps the current time.
    MetaCardRowsCompanion toMetaCardRow() const;
    // For the trash: `updatedAt` is the moment of deletion; `tags` is a compact
    // JSON array, absent when there are no tags so the column keeps its default.
    MetaCardTrashRowsCompanion toDeletedMetaCardRow() const;

    // "MetaCard{id: …, title: …, …}", for log lines.
    QString toString() const;

    const QString& id() const;
    const QString& title() const;
    // The whole content, or only its beginning for a card of the shared list
    // (see isContentComplete).
    const QString& content() const;
    // The length of the whole content in UTF-16 units, also when only its
    // beginning is held.
    qsizetype contentLength() const;
    // False for a card whose content was cut to its beginning: such a card is
    // shown, sorted and searched, but never written, exported or edited until
    // its whole text is read.
    bool isContentComplete() const;
    const std::optional<QDateTime>& createdAt() const;
    const std::optional<QDateTime>& updatedAt() const;
    const QStringList& tags() const;
    const QList<MetaCard>& from() const;
    const QList<MetaCard>& references() const;
    const QList<MetaCard>& referenced() const;
    const QList<MetaCard>& to() const;

    void setTitle(const QString& title);
    // Makes the card complete again.
    void setContent(const QString& content);
    // Keeps only `beginning` of a content of `fullLength` units; complete when
    // nothing was cut.
    void setContentBeginning(const QString& beginning, qsizetype fullLength);
    // An invalid date-time counts as absent.
    void setCreatedAt(const std::optional<QDateTime>& createdAt);
    void setUpdatedAt(const std::optional<QDateTime>& updatedAt);
    void setTags(const QStringList& tags);
    void setFrom(const QList<MetaCard>& from);
    void setReferences(const QList<MetaCard>& references);
    void setReferenced(const QList<MetaCard>& referenced);
    void setTo(const QList<MetaCard>& to);

    // Trims the name; ignores an empty or already present name (case-sensitive).
    void addTag(const QString& name);
    // Removes the first tag equal to the trimmed name.
    void removeTag(const QString& name);
    // Appends the parent unless one with the same id is present.
    void addFrom(const MetaCard& parent);
    // Removes every parent with the parent's id.
    void removeFrom(const MetaCard& parent);

    QStringList fromIds() const;
    // The texts between "[[" and the next "]]" on the same line, left to right.
    QStringList referenceTitles() const;
    // Line breaks as blanks, trimmed.
    QString compactContent() const;
    bool hasTitle() const;
    bool hasContent() const;
    // Empty when the card has no `updatedAt`.
    QString humanizedUpdatedAt() const;
    QString humanizedUpdatedAtWithYear() const;

    // Children that are neither parents nor references.
    QList<MetaCard> toDeduped() const;
    // Children that are also parents or references.
    QList<MetaCard> toDuped() const;
    // Backlinks that are in no other list.
    QList<MetaCard> referencedDeduped() const;
    // Backlinks that are also parents, references or children.
    QList<MetaCard> referencedDuped() const;
    // Children that are not also parents.
    QList<MetaCard> toWithoutFrom() const;

    // Set operations on card lists compare cards by title, not by id.
    static const QString& titleSelector(const MetaCard& card);
    // Left fold: each step keeps the running result, then the next list's
    // cards whose title is not kept yet. Empty for no lists.
    static QList<MetaCard> unionOf(const QList<QList<MetaCard>>& lists);
    // Left fold: each step keeps the running result's cards whose title occurs
    // in the next list (duplicates stay). Empty for no lists.
    static QList<MetaCard> intersectOf(const QList<QList<MetaCard>>& lists);
    // The cards of `list` whose title occurs in none of `others` (duplicates stay).
    static QList<MetaCard> differenceOf(const QList<MetaCard>& list,
                                        const QList<QList<MetaCard>>& others);

    // For a single card; to test many cards against the same words, build one
    // WordMatcher and use the overload below.
    MatchType match(const QStringList& words) const;
    MatchType match(const WordMatcher& matcher) const;

    // This card and its descendants through `to`, breadth first, each once, in
    // their versions from `allCards`; with `withReferences`, followed by the
    // direct references and backlinks of those not listed yet. Ids missing
    // from `allCards` are skipped.
    QList<MetaCard> descendantsWithSelf(const QList<MetaCard>& allCards, bool withReferences) const;

    bool operator==(const MetaCard& other) const;

private:
    struct WithoutId {};
    explicit MetaCard(WithoutId);

    QSharedDataPointer<MetaCardData> d;
};

size_t qHash(const MetaCard& card, size_t seed = 0) noexcept;

} // namespace lumidex

Q_DECLARE_METATYPE(lumidex::MetaCard)
