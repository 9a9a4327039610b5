#include "TileContent.h"

#include "CardContentHtml.h"
#include "TileContentCut.h"
#include "app/home/HomeController.h"
#include "app/shell/GlobalState.h"
#include "app/shell/QmlSingleton.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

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

// How close to the end of a content's beginning a cut may fall and still be
// the cut of the whole content: markup open there (a formula, a bold run)
// could close only in the part that was left out.
constexpr int kCutMargin = 200;

QString TileContent::html(const MetaCard& listed, int lines, qreal width, const QFont& font) {
    const CardContentHtml& renderer = HomeController::instance().contentHtml();
    if (!m_connected) {
        m_connected = true;
        connect(&renderer, &CardContentHtml::changed, this, &TileContent::invalidate);
    }
    if (!listed.hasContent() || width <= 0)
        return {};
    MetaCard card = listed;
    if (!listed.isContentComplete()) {
        const QString* whole = m_wholeContents.object(listed.id());
        if (whole && whole->size() == listed.contentLength() && whole->startsWith(listed.content()))
            card.setContent(*whole);
    }
    // The content's hash keeps an edited card from showing its old cut.
    const QString key = card.id() + QLatin1Char('/') + QString::number(qHash(card.content())) +
                        QLatin1Char('/') + QString::number(lines) + QLatin1Char('/') +
                        QString::number(qRound(width)) + QLatin1Char('/') + font.key();
    if (const QString* cached = m_cache.object(key))
        return *cached;
    const RenderedText rendered = renderer.render(card.content());
    if (!card.isContentComplete() &&
        rendered.sourceOffset(tileCutOffset(rendered, lines, width, font)) + kCutMargin >=
            card.content().size()) {
        // The lines ask for more than the beginning holds: shown from it now,
        // again once the whole content is read.
        loadWholeContent(card.id());
        return renderer.html(cutToTileLines(rendered, lines, width, font));
    }
    const QString result = renderer.html(cutToTileLines(rendered, lines, width, font));
    m_cache.insert(key, new QString(result));
    return result;
}

void TileContent::loadWholeContent(const QString& cardId) {
    if (m_loading.contains(cardId))
        return;
    m_loading.insert(cardId);
    ServiceRegistry::instance()
        .find<MetaCardRepository>()
        .readContents({cardId})
        .then(this,
              [this, cardId](const QHash<QString, QString>& contents) {
                  m_loading.remove(cardId);
                  const auto it = contents.constFind(cardId);
                  if (it == contents.cend())
                      return;
                  m_wholeContents.insert(cardId, new QString(*it),
                                         int(std::min<qsizetype>(it->size() / 1024 + 1, 10000)));
                  invalidate();
              })
        .onFailed(this, [this, cardId](const std::exception& error) {
            m_loading.remove(cardId);
            logger().error(QStringLiteral("card content not read"),
                           {{"card", cardId}, {"error", QString::fromUtf8(error.what())}});
        });
}

} // namespace lumidex
