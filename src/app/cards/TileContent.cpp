#include "TileContent.h"

#include "CardContentHtml.h"
#include "TileContentCut.h"
#include "app/home/HomeController.h"
#include "app/shell/GlobalState.h"
#include "app/shell/QmlSingleton.h"

namespace lumidex {

TileContent::TileContent() = default;

TileContent& TileContent::instance() {
    static TileContent* tiles = new TileContent;
    return *tiles;
}

TileContent* TileContent::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

void TileContent::invalidate() {
    m_cache.clear();
    ++m_revision;
    emit revisionChanged();
}

QString TileContent::html(const QString& cardId, int lines, qreal width, const QFont& font) {
    if (const MetaCard* card = GlobalState::metaCards().findById(cardId))
        return html(*card, lines, width, font);
    // The first screenful is shown before the shared list exists.
    if (const MetaCard* card = HomeController::instance().cards()->cards().findById(cardId))
        return html(*card, lines, width, font);
    return {};
}

QString TileContent::html(const MetaCard& card, int lines, qreal width, const QFont& font) {
    const CardContentHtml& renderer = HomeController::instance().contentHtml();
    if (!m_connected) {
        m_connected = true;
        connect(&renderer, &CardContentHtml::changed, this, &TileContent::invalidate);
    }
    if (!card.hasContent() || width <= 0)
        return {};
    // The content's hash keeps an edited card from showing its old cut.
    const QString key = card.id() + QLatin1Char('/') + QString::number(qHash(card.content())) +
                        QLatin1Char('/') + QString::number(lines) + QLatin1Char('/') +
                        QString::number(qRound(width)) + QLatin1Char('/') + font.key();
    if (const QString* cached = m_cache.object(key))
        return *cached;
    const QString result =
        renderer.html(cutToTileLines(renderer.render(card.content()), lines, width, font));
    m_cache.insert(key, new QString(result));
    return result;
}

} // namespace lumidex
