#pragma once

#include "SearchResultsModel.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>

namespace lumidex {

class MyDatabase;

// The controller of one search bar, living as long as the bar. A query
// change starts a search 250 ms after the last change; searches may finish
// out of order, and only the newest one's result is ever shown. The history
// panel's list is read and written off the UI thread.
class SearchController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(SearchResultsModel* results READ results CONSTANT)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    // A search for the current query is waiting for its delay or running.
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(int delayMs READ delayMs CONSTANT)
public:
    static constexpr int kDelayMs = 250;

    // With the registered database (as QML creates it).
    explicit SearchController(QObject* parent = nullptr);
    SearchController(MyDatabase& db, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    SearchResultsModel* results() { return &m_results; }
    QStringList history() const { return m_history; }
    bool pending() const { return m_pending; }
    int delayMs() const { return kDelayMs; }

    Q_INVOKABLE void setColors(const QColor& hit, const QColor& tagMark);
    // The keyboard's search action: searches the current text now (unless its
    // result is already shown) and opens the first hit. Not recorded in the
    // history; nothing happens without a hit.
    Q_INVOKABLE void submit();
    // Records the query in the history, then opens the row's card or tag.
    Q_INVOKABLE void openResult(int row);
    Q_INVOKABLE void reloadHistory();
    Q_INVOKABLE void deleteHistoryEntry(const QString& entry);

    // Searches started so far (tests).
    int searchCount() const { return m_searchCount; }

signals:
    void queryChanged();
    void historyChanged();
    void pendingChanged();
    // A search of `query` has been sent off.
    void searchStarted(const QString& query);
    // Every completed search whose result is shown.
    void resultShown();

private:
    // Starts a search of the current query; `openFirst` opens its first hit
    // once it is shown.
    void startSearch(bool openFirst);
    void open(const SearchItem& item);
    void setPending(bool pending);

    MyDatabase& m_db;
    QString m_query;
    QTimer m_delay;
    SearchResultsModel m_results;
    QStringList m_history;
    quint64 m_generation = 0;
    quint64 m_historyGeneration = 0;
    bool m_pending = false;
    int m_searchCount = 0;
};

} // namespace lumidex
