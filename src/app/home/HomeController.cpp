/*
 * Loads the home card list in two stages and serves it to QML as a registry singleton. A quick
 * read of the newest cards fills the model first. A watch on the shared list then delivers every
 * full snapshot to the global state and the model. m_loaded marks the first full snapshot, and a
 * first page arriving after it is dropped.
 */
#include "HomeController.h"

#include "app/shell/GlobalState.h"
#include "app/shell/QmlSingleton.h"
#include "app/shell/UiMessages.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

HomeController::HomeController(MetaCardRepository& repository, LatexTypesetter& typesetter,
                               QObject* parent)
    : QObject(parent), m_repository(repository), m_html(typesetter), m_model(m_html) {
    // A change of style or images in the rendering redraws every row.
    connect(&m_html, &CardContentHtml::changed, &m_model, &MetaCardListModel::refreshAll);
    // Queued ahead of the whole list on the database thread, so the first
    // screenful shows without waiting for every card to be read. Only the home
    // list sees it; the shared list stays unset until it is complete.
    m_repository.listNewestMetaCards(firstPageSize)
        .then(this,
              [this](const QList<MetaCard>& cards) {
                  // The full list may arrive first; the page would then replace more complete
                  // data.
                  if (m_loaded)
                      return;
                  m_model.setCards(MetaCardList(cards));
                  emit firstPageDelivered(int(cards.size()));
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("first cards not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
    m_subscription = m_repository.watchSharedCardList(
        this,
        [this](MetaCardList list) {
            // The shared state is set before the model and the signals, so handlers of those
            // signals see the new list there.
            GlobalState::instance().setMetaCards(list);
            m_model.setCards(list);
            // loadedChanged fires once, on the first full snapshot.
            if (!m_loaded) {
                m_loaded = true;
                emit loadedChanged();
            }
            emit metaCardsDelivered(int(list.size()));
        },
        [](const QString& error) {
            logger().error(QStringLiteral("card list not read"), {{"error", error}});
            // A read failure is both logged and shown to the user.
            UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
        });
}

HomeController& HomeController::instance() {
    return ServiceRegistry::instance().find<HomeController>();
}

HomeController* HomeController::create(QQmlEngine*, QJSEngine*) {
    // QML's singleton factory is handed the registry's instance.
    return exposeToQml(&instance());
}

void HomeController::setTileStyle(const QColor& text, const QColor& accent, int pixelSize) {
    // The new style reaches the tiles through the changed connection above.
    m_html.setStyle(text, accent, pixelSize);
}

}  // namespace lumidex
