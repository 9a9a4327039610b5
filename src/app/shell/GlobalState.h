#pragma once

#include "core/repositories/MetaCardList.h"

#include <QObject>
#include <QQmlEngine>

namespace lumidex {

// Process-wide state: the shared list of all cards (the home controller's
// snapshot, read by every list screen instead of the database) and the
// theme-change counter.
class GlobalState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY metaCardsChanged)
public:
    static GlobalState& instance();
    static GlobalState* create(QQmlEngine*, QJSEngine*);

    static MetaCardList metaCards() { return instance().m_metaCards; }
    void setMetaCards(MetaCardList cards);
    int cardCount() const { return int(m_metaCards.size()); }

    // Columns of a card list in a window this wide: 2 above 800, 3 above 1200.
    Q_INVOKABLE static int columnsForWidth(qreal width) {
        return width > 1200 ? 3 : width > 800 ? 2 : 1;
    }

    int themeMode() const { return m_themeMode; }
    Q_INVOKABLE void notifyThemeModeChanged();

signals:
    void metaCardsChanged();
    void themeModeChanged();

private:
    GlobalState() = default;
    MetaCardList m_metaCards;
    int m_themeMode = 0;
};

}  // namespace lumidex
