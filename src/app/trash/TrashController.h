#pragma once

#include "app/cards/CardContentHtml.h"
#include "app/cards/MetaCardListModel.h"
#include "core/db/WatchSubscription.h"
#include "core/model/MetaCard.h"
#include "core/repositories/MetaCardList.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QQmlEngine>

namespace lumidex {

class LatexTypesetter;
class TrashRepository;

// The trash screen's state ("/trash"): created with its screen, destroyed
// with it. Follows the trash in the database and runs the restore, delete
// and clear actions behind their confirmations.
class TrashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumidex::MetaCardListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY entriesChanged)
public:
    // With the registered services (as QML creates it).
    explicit TrashController(QObject* parent = nullptr);
    TrashController(TrashRepository& trash, LatexTypesetter& typesetter, QObject* parent = nullptr);
    ~TrashController() override;

    MetaCardListModel* cards() { return &m_model; }
    int count() const { return int(m_entries.size()); }
    // Newest deletion first.
    const MetaCardList& entries() const { return m_entries; }

    Q_INVOKABLE void setTileStyle(const QColor& text, const QColor& accent, int pixelSize);

    // Each asks first; "Ok" runs the action, which closes the dialog when done.
    Q_INVOKABLE void askClear();
    Q_INVOKABLE void askDeleteForever(const QString& cardId);
    Q_INVOKABLE void askRestore(const QString& cardId);

    // The entry leaves the trash and is a card again, in one transaction.
    QFuture<MetaCard> restoreDeletedMetaCard(const MetaCard& card);

signals:
    void entriesChanged();
    // After a confirmed restore, when it has succeeded or failed.
    void restoreFinished(bool ok);

private:
    void setEntries(const MetaCardList& entries);
    // Runs a confirmed action at most once at a time, if this still exists.
    template <class F> std::function<void()> confirmed(F action);
    void clear();
    void deleteForever(const QString& cardId);
    void restore(const MetaCard& card);

    TrashRepository& m_trash;
    CardContentHtml m_html;
    MetaCardListModel m_model;
    MetaCardList m_entries;
    WatchSubscription m_subscription;
    bool m_busy = false;
};

} // namespace lumidex
