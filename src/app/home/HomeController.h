#pragma once

#include "app/cards/CardContentHtml.h"
#include "app/cards/MetaCardListModel.h"
#include "core/db/WatchSubscription.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace lumidex {

class MetaCardRepository;
class LatexTypesetter;

// The home card list: follows every card in the repository through the
// watched list, publishes each snapshot as the shared list (GlobalState) and
// feeds the list model of the home page.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(lumidex::MetaCardListModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    HomeController(MetaCardRepository& repository, LatexTypesetter& typesetter,
                   QObject* parent = nullptr);
    static HomeController& instance();
    static HomeController* create(QQmlEngine*, QJSEngine*);

    MetaCardListModel* cards() { return &m_model; }
    // The reading rendering every card list shares (style and formula images).
    const CardContentHtml& contentHtml() const { return m_html; }
    bool loaded() const { return m_loaded; }

    // Text and link colours and the content's pixel size of the tiles.
    Q_INVOKABLE void setTileStyle(const QColor& text, const QColor& accent, int pixelSize);
    // Asks the home list to jump to its top (after a card was saved).
    Q_INVOKABLE void scrollToTop() { emit scrollToTopRequested(); }

signals:
    void loadedChanged();
    // Every delivered snapshot, after the model took it.
    void metaCardsDelivered(int count);
    // The first screenful, shown before the whole list has been read.
    void firstPageDelivered(int count);
    void scrollToTopRequested();

private:
    // More tiles than the tallest window shows in three columns.
    static constexpr int firstPageSize = 60;

    MetaCardRepository& m_repository;
    CardContentHtml m_html;
    MetaCardListModel m_model;
    WatchSubscription m_subscription;
    bool m_loaded = false;
};

}  // namespace lumidex
