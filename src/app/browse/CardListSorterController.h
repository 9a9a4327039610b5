#pragma once

#include "app/cards/MetaCardListModel.h"
#include "core/browse/CardSorting.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace lumidex {

class CardContentHtml;
class KeyValueStore;

// The sort and layout state of a sortable card list (children, Surfing, the
// cards of a tag) and the list it shows. Screens create their controller,
// which derives from this one, and it lives as long as the screen.
//
// A new mode resets the direction to descending; either change re-sorts
// (`resort`) and asks the view to scroll to the top. "detail_card_mode" is
// read on creation and written on every change, so all sortable lists share
// the layout choice.
class CardListSorterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showCardDetail READ showCardDetail WRITE setShowCardDetail NOTIFY
                   showCardDetailChanged)
    Q_PROPERTY(bool includeReferences READ includeReferences WRITE setIncludeReferences NOTIFY
                   includeReferencesChanged)
    Q_PROPERTY(SortMode sortMode READ sortMode WRITE setSortMode NOTIFY sortModeChanged)
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY ascendingChanged)
    Q_PROPERTY(lumidex::MetaCardListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // False while the list is hidden (another tab, a screen above it): changes
    // of the shared list then wait until it is shown again.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    enum SortMode {
        Random = int(CardSortMode::random),
        UpdatedAt = int(CardSortMode::updatedAt),
        ContentLength = int(CardSortMode::contentLength),
        LinkCount = int(CardSortMode::linkCount),
        BacklinkCount = int(CardSortMode::backlinkCount),
        ParentCount = int(CardSortMode::parentCount),
        ChildCount = int(CardSortMode::childCount),
        CreatedAt = int(CardSortMode::createdAt),
    };
    Q_ENUM(SortMode)

    // With the registered store and the tiles' shared rendering (as QML creates it).
    explicit CardListSorterController(QObject* parent = nullptr);
    CardListSorterController(KeyValueStore& store, const CardContentHtml& html,
                             QObject* parent = nullptr);
    ~CardListSorterController() override;

    bool showCardDetail() const { return m_showCardDetail; }
    void setShowCardDetail(bool show);
    bool includeReferences() const { return m_includeReferences; }
    void setIncludeReferences(bool include);
    SortMode sortMode() const { return m_sortMode; }
    CardSortMode cardSortMode() const { return CardSortMode(m_sortMode); }
    void setSortMode(SortMode mode);
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending);
    Q_INVOKABLE void toggleAscending() { setAscending(!m_ascending); }

    bool active() const { return m_active; }
    void setActive(bool active);

    MetaCardListModel* cards() { return &m_model; }
    int count() const { return m_model.count(); }
    // The cards shown, in their order.
    const MetaCardList& metaCards() const { return m_model.cards(); }
    Q_INVOKABLE QStringList cardTitles() const;
    // The ids of the cards shown, in their order ("Add to project").
    Q_INVOKABLE QStringList cardIds() const;

signals:
    void showCardDetailChanged();
    void includeReferencesChanged();
    void sortModeChanged();
    void ascendingChanged();
    void countChanged();
    void activeChanged();
    void scrollToTopRequested();

protected:
    KeyValueStore& store() { return m_store; }
    // The cards by the current mode and direction (a copy; random leaves them).
    QList<MetaCard> sorted(QList<MetaCard> cards) const;
    void setMetaCards(QList<MetaCard> cards);
    // Rebuilds the list after the mode or the direction changed, and after
    // the shared list changed once `followSharedList` was called.
    virtual void resort();
    // Rebuilds the list on each change of the shared list of all cards, at
    // once while active, else when it becomes active. Keeps the scroll position.
    void followSharedList();

private:
    KeyValueStore& m_store;
    MetaCardListModel m_model;
    bool m_showCardDetail = true;
    bool m_includeReferences = false;
    SortMode m_sortMode = Random;
    bool m_ascending = false;
    bool m_active = true;
    bool m_stale = false;
};

} // namespace lumidex
