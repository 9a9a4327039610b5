#pragma once

#include <QObject>
#include <QQmlEngine>

#include <functional>

namespace lumidex {

class MyDatabase;

// The way out of a damaged card database for the window: whether the file
// is damaged (found at start or later), and two of the three ways out — the
// newest before-restore copy and a new empty database; the third, a backup
// file, is the settings drawer's import. The damaged file is always kept
// aside, never overwritten.
class DatabaseRecovery : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool damaged READ damaged NOTIFY damagedChanged)
    Q_PROPERTY(bool hasUndoCopy READ hasUndoCopy NOTIFY undoCopyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static DatabaseRecovery& instance();
    static DatabaseRecovery* create(QQmlEngine*, QJSEngine*);

    // Follows `db` from now on, and asks it whether its file is damaged.
    void attach(MyDatabase& db);

    bool damaged() const { return m_damaged; }
    bool hasUndoCopy() const { return m_hasUndoCopy; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void restoreNewestUndoCopy();
    Q_INVOKABLE void startEmpty();

signals:
    void damagedChanged();
    void undoCopyChanged();
    void busyChanged();
    // For tests and the view: one choice has ended.
    void finished(bool success);

private:
    DatabaseRecovery() = default;
    void setDamaged(bool damaged);
    void setBusy(bool busy);
    void findUndoCopy(std::function<void()> then);
    void publishDamaged(bool damaged);
    void fail(const QString& operation, const QString& detail);

    MyDatabase* m_db = nullptr;
    bool m_damaged = false;
    bool m_hasUndoCopy = false;
    bool m_busy = false;
};

} // namespace lumidex
