/*
 * Builds the plain map of values that a QML card tile binds to, taken from one MetaCard. The
 * content goes through CardContentHtml only when the caller asks for it.
 */
#include "CardTile.h"

#include "CardContentHtml.h"

namespace lumidex {

QStringList titlesOf(const QList<MetaCard>& cards) {
    QStringList titles;
    titles.reserve(cards.size());
    for (const MetaCard& card : cards)
        titles.append(card.title());
    return titles;
}

// "children" lists the titles from toWithoutFrom, while "childCount" counts all of to(), so a
// child that is also a parent is counted but not listed. "html" is an empty string when withHtml
// is false or the card has no content.
QVariantMap cardTile(const MetaCard& card, const CardContentHtml& html, bool withHtml) {
    return {
        {QStringLiteral("id"), card.id()},
        {QStringLiteral("title"), card.title()},
        {QStringLiteral("html"),
         withHtml && card.hasContent() ? html.html(card.content()) : QString()},
        {QStringLiteral("hasContent"), card.hasContent()},
        {QStringLiteral("tags"), card.tags()},
        {QStringLiteral("parents"), titlesOf(card.from())},
        {QStringLiteral("parentCount"), int(card.from().size())},
        {QStringLiteral("children"), titlesOf(card.toWithoutFrom())},
        {QStringLiteral("childCount"), int(card.to().size())},
        {QStringLiteral("linkCount"), int(card.references().size())},
        {QStringLiteral("backlinkCount"), int(card.referenced().size())},
        {QStringLiteral("contentLength"), int(card.contentLength())},
        {QStringLiteral("updated"), card.humanizedUpdatedAt()},
        {QStringLiteral("updatedWithYear"), card.humanizedUpdatedAtWithYear()},
    };
}

}  // namespace lumidex
