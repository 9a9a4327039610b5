#include "SearchController.h"

#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "core/db/MyDatabase.h"
#include "core/search/SearchHistory.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace lumidex {

namespace {

// History reads and writes run one after another on their own thread, so a
// delete never overtakes the add before it.
QThreadPool& historyThread() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

template <class F> QFuture<QStringList> runOnHistoryThread(F body) {
    auto promise = std::make_shared<QPromise<QStringList>>();
    QFuture<QStringList> future = promise->future();
    promise->start();
    historyThread().start([promise, body]() mutable {
        try {
            promise->addResult(body());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace

SearchController::SearchController(QObject* parent)
    : SearchController(ServiceRegistry::instance().find<MyDatabase>(), parent) {}

SearchController::SearchController(MyDatabase& db, QObject* parent) : QObject(parent), m_db(db) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] { startSearch(false); });
}

void SearchController::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // Whatever is still running answers an older query now.
    ++m_generation;
    if (query.isEmpty()) {
        // The panel shows the history at once; the old rows go with it.
        m_delay.stop();
        setPending(false);
        m_results.setResult(QString(), {});
        return;
    }
    setPending(true);
    m_delay.start();
}

void SearchController::setColors(const QColor& hit, const QColor& tagMark) {
    m_results.setColors(hit, tagMark);
}

void SearchController::startSearch(bool openFirst) {
    m_delay.stop();
    const quint64 generation = ++m_generation;
    const QString query = m_query;
    ++m_searchCount;
    setPending(true);
    QFuture<QList<SearchItem>> running = search(m_db, query, GlobalState::metaCards());
    emit searchStarted(query);
    std::move(running)
        .then(this,
              [this, generation, query, openFirst](QList<SearchItem> items) {
                  if (generation != m_generation)
                      return; // a newer query has been typed since
                  setPending(false);
                  m_results.setResult(query, std::move(items));
                  emit resultShown();
                  if (openFirst && !m_results.items().isEmpty())
                      open(m_results.items().first());
              })
        .onFailed(this, [this, generation, query](const std::exception& error) {
            // The bar keeps the rows it shows; the user sees nothing.
            logger().error(QStringLiteral("search failed"),
                           {{"query", query}, {"error", errorText(error)}});
            if (generation == m_generation)
                setPending(false);
        });
}

void SearchController::submit() {
    if (m_query.isEmpty())
        return;
    if (!m_pending && m_results.query() == m_query) {
        if (!m_results.items().isEmpty())
            open(m_results.items().first());
        return;
    }
    startSearch(true);
}

void SearchController::openResult(int row) {
    if (row < 0 || row >= m_results.count())
        return;
    const SearchItem item = m_results.items().at(row);
    const QString query = m_query;
    runOnHistoryThread([query] { return SearchHistory::add(query); })
        .then(this,
              [this, item](QStringList saved) {
                  m_history = saved;
                  emit historyChanged();
                  open(item);
              })
        .onFailed(this, [this, item, query](const std::exception& error) {
            logger().error(QStringLiteral("search history not saved"),
                           {{"query", query}, {"error", errorText(error)}});
            open(item);
        });
}

void SearchController::open(const SearchItem& item) {
    if (item.card)
        Navigation::instance().toCardViewScreenByTitle(item.card->title());
    else if (item.tag)
        Navigation::instance().toCardsOfTagScreen(*item.tag);
}

void SearchController::reloadHistory() {
    const quint64 generation = ++m_historyGeneration;
    runOnHistoryThread([] { return SearchHistory::get(); })
        .then(this,
              [this, generation](QStringList entries) {
                  if (generation != m_historyGeneration)
                      return;
                  m_history = entries;
                  emit historyChanged();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("search history not read"),
                           {{"error", errorText(error)}});
        });
}

void SearchController::deleteHistoryEntry(const QString& entry) {
    const quint64 generation = ++m_historyGeneration;
    runOnHistoryThread([entry] { return SearchHistory::remove(entry); })
        .then(this,
              [this, generation](QStringList saved) {
                  if (generation != m_historyGeneration)
                      return;
                  m_history = saved;
                  emit historyChanged();
              })
        .onFailed(this, [entry](const std::exception& error) {
            // The panel keeps its list.
            logger().error(QStringLiteral("search history entry not deleted"),
                           {{"entry", entry}, {"error", errorText(error)}});
        });
}

void SearchController::setPending(bool pending) {
    if (pending == m_pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

} // namespace lumidex
