#pragma once

#include "CardListSorterController.h"

#include <QStringList>

namespace lumidex {

// The Surfing view, a tab of the home screen: every card, by default in a
// shuffled order that depends only on the seed and the set of cards. The seed
// starts at 0 with each controller, so each start of the application shows
// the same first order; refresh draws the next seed. Sorting works on a copy:
// the shared list of all cards keeps its order.
class CardWaterfallController : public CardListSorterController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int shuffleSeed READ shuffleSeed NOTIFY shuffleSeedChanged)
public:
    explicit CardWaterfallController(QObject* parent = nullptr);
    CardWaterfallController(KeyValueStore& store, const CardContentHtml& html,
                            QObject* parent = nullptr);
    ~CardWaterfallController() override;

    int shuffleSeed() const { return m_shuffleSeed; }

    // All cards in the shuffled order of the seed, the next seed when
    // `reshuffle`.
    Q_INVOKABLE void refreshCards(bool reshuffle);
    // A new shuffle, shown from the top (the refresh button).
    Q_INVOKABLE void reshuffle();

signals:
    void shuffleSeedChanged();

protected:
    void resort() override;

private:
    void follow();
    // The order of the last shuffle, kept so that a list whose cards changed
    // only in place is put in order without sorting and shuffling again.
    QStringList m_shuffledIds;
    int m_shuffledSeed = -1;
    int m_shuffleSeed = 0;
};

} // namespace lumidex
