#include "TrashController.h"

#include "app/latex/LatexTypesetter.h"
#include "app/preferences/Messages.h"
#include "app/shell/UiMessages.h"
#include "core/repositories/TrashRepository.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QPointer>

namespace lumidex {

TrashController::TrashController(QObject* parent)
    : TrashController(ServiceRegistry::instance().find<TrashRepository>(),
                      ServiceRegistry::instance().find<LatexTypesetter>(), parent) {}

TrashController::TrashController(TrashRepository& trash, LatexTypesetter& typesetter,
                                 QObject* parent)
    : QObject(parent), m_trash(trash), m_html(typesetter), m_model(m_html) {
    m_model.setFullHtml(true);
    connect(&m_html, &CardContentHtml::changed, &m_model, &MetaCardListModel::refreshAll);
    m_subscription = m_trash.watchListDeletedMetaCard(
        this, [this](QList<MetaCard> entries) { setEntries(MetaCardList(std::move(entries))); },
        [](const QString& error) {
            logger().error(QStringLiteral("trash not read"), {{"error", error}});
        });
}

TrashController::~TrashController() = default;

void TrashController::setEntries(const MetaCardList& entries) {
    m_entries = entries;
    m_model.setCards(entries);
    emit entriesChanged();
}

void TrashController::setTileStyle(const QColor& text, const QColor& accent, int pixelSize) {
    m_html.setStyle(text, accent, pixelSize);
}

template <class F> std::function<void()> TrashController::confirmed(F action) {
    return [self = QPointer<TrashController>(this), action = std::move(action)] {
        if (!self) {
            UiMessages::instance().closeDialog();
            return;
        }
        if (self->m_busy)
            return;
        self->m_busy = true;
        action(*self);
    };
}

void TrashController::askClear() {
    if (m_entries.isEmpty())
        return;
    UiMessages::instance().showSimpleDialog(QStringLiteral("Clear trash forever?"),
                                            confirmed([](TrashController& c) { c.clear(); }));
}

void TrashController::askDeleteForever(const QString& cardId) {
    const MetaCard* card = m_entries.findById(cardId);
    if (!card)
        return;
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Delete forever?"),
        confirmed([cardId](TrashController& c) { c.deleteForever(cardId); }), card->title());
}

void TrashController::askRestore(const QString& cardId) {
    const MetaCard* card = m_entries.findById(cardId);
    if (!card)
        return;
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Restore card?"),
        confirmed([entry = *card](TrashController& c) { c.restore(entry); }), card->title());
}

void TrashController::clear() {
    m_trash.clear()
        .then(this,
              [this] {
                  m_busy = false;
                  UiMessages::instance().showInfo(QStringLiteral("Clear successfully"));
                  UiMessages::instance().closeDialog();
              })
        .onFailed(this, [this](const std::exception& error) {
            m_busy = false;
            logger().error(QStringLiteral("trash not cleared"), {{"error", errorText(error)}});
            UiMessages::instance().closeDialog();
            UiMessages::instance().showError(QStringLiteral("Clear failed"));
        });
}

void TrashController::deleteForever(const QString& cardId) {
    m_trash.deleteDeletedMetaCardById(cardId)
        .then(this,
              [this] {
                  m_busy = false;
                  UiMessages::instance().showInfo(QStringLiteral("Delete successfully"));
                  UiMessages::instance().closeDialog();
              })
        .onFailed(this, [this, cardId](const std::exception& error) {
            m_busy = false;
            logger().error(QStringLiteral("trash entry not deleted"),
                           {{"id", cardId}, {"error", errorText(error)}});
            UiMessages::instance().closeDialog();
            UiMessages::instance().showError(QStringLiteral("Delete failed"));
        });
}

QFuture<MetaCard> TrashController::restoreDeletedMetaCard(const MetaCard& card) {
    return m_trash.restoreDeletedMetaCard(card);
}

void TrashController::restore(const MetaCard& card) {
    restoreDeletedMetaCard(card)
        .then(this,
              [this, title = card.title()](const MetaCard& restored) {
                  m_busy = false;
                  // Another card took the title meanwhile: say what it is called now.
                  if (restored.title() == title)
                      UiMessages::instance().showInfo(QStringLiteral("Restore successfully"));
                  else
                      UiMessages::instance().showInfo(Messages::tr(
                          QStringLiteral("Restored as \"@title\""), {{"title", restored.title()}}));
                  UiMessages::instance().closeDialog();
                  emit restoreFinished(true);
              })
        .onFailed(this, [this, id = card.id()](const std::exception& error) {
            // Nothing was written; the dialog stays open to try again or cancel.
            m_busy = false;
            logger().error(QStringLiteral("trash entry not restored"),
                           {{"id", id}, {"error", errorText(error)}});
            emit restoreFinished(false);
        });
}

} // namespace lumidex
