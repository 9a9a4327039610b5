#include "DatabaseRecovery.h"

#include "app/preferences/Messages.h"
#include "app/shell/QmlSingleton.h"
#include "app/shell/UiMessages.h"
#include "core/db/MyDatabase.h"
#include "core/services/DatabaseService.h"
#include "core/util/Background.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"

#include <QFileInfo>

namespace lumidex {

DatabaseRecovery& DatabaseRecovery::instance() {
    static DatabaseRecovery* recovery = new DatabaseRecovery;
    return *recovery;
}

DatabaseRecovery* DatabaseRecovery::create(QQmlEngine*, QJSEngine*) {
    return exposeToQml(&instance());
}

void DatabaseRecovery::attach(MyDatabase& db) {
    if (m_db == &db)
        return;
    m_db = &db;
    connect(&db, &MyDatabase::damageChanged, this, &DatabaseRecovery::setDamaged);
    db.probeDamage().then(this, [this](QFuture<bool> probed) {
        if (failureOf(probed).isEmpty())
            setDamaged(probed.result() || m_db->isDamaged());
    });
}

void DatabaseRecovery::setDamaged(bool damaged) {
    if (!damaged) {
        publishDamaged(false);
        return;
    }
    // The screen appears only with its ways out settled: an answer left from
    // an earlier damage would offer an undo copy that is gone.
    findUndoCopy([this] { publishDamaged(true); });
}

void DatabaseRecovery::publishDamaged(bool damaged) {
    if (m_damaged == damaged)
        return;
    m_damaged = damaged;
    emit damagedChanged();
}

void DatabaseRecovery::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DatabaseRecovery::findUndoCopy(std::function<void()> then) {
    const QString path = m_db->path();
    runInBackground([path] {
        return !DatabaseService::beforeRestoreCopies(path).isEmpty();
    }).then(this, [this, then](bool found) {
        if (m_hasUndoCopy != found) {
            m_hasUndoCopy = found;
            emit undoCopyChanged();
        }
        then();
    });
}

void DatabaseRecovery::fail(const QString& operation, const QString& detail) {
    logger().error(QStringLiteral("recovery failed"),
                   {{"operation", operation}, {"error", detail}});
    UiMessages::instance().showError(Messages::tr(QStringLiteral("Failed to import the backup")));
    emit finished(false);
}

void DatabaseRecovery::restoreNewestUndoCopy() {
    if (!m_db || m_busy)
        return;
    setBusy(true);
    const QString path = m_db->path();
    MyDatabase* db = m_db;
    runInBackground([path] { return DatabaseService::beforeRestoreCopies(path); })
        .then(this,
              [db](const QStringList& copies) {
                  if (copies.isEmpty())
                      throw std::runtime_error("no before-restore copy");
                  return DatabaseService::restoreFromFile(copies.last(), *db);
              })
        .unwrap()
        .then(this, [this](QFuture<void> done) {
            setBusy(false);
            const QString error = failureOf(done);
            if (!error.isEmpty())
                return fail(QStringLiteral("undo copy"), error);
            UiMessages::instance().showNotification(
                QStringLiteral("Importing backup data successfully"));
            emit finished(true);
        });
}

void DatabaseRecovery::startEmpty() {
    if (!m_db || m_busy)
        return;
    setBusy(true);
    m_db->setAsideDamaged().then(this, [this](QFuture<QString> done) {
        setBusy(false);
        const QString error = failureOf(done);
        if (!error.isEmpty()) {
            logger().error(QStringLiteral("recovery failed"),
                           {{"operation", QStringLiteral("start empty")}, {"error", error}});
            UiMessages::instance().showError(Messages::tr(QStringLiteral("Failed to start empty")));
            emit finished(false);
            return;
        }
        UiMessages::instance().showNotification(
            Messages::tr(QStringLiteral("The damaged file is kept as @name"),
                         {{QStringLiteral("name"), QFileInfo(done.result()).fileName()}}));
        emit finished(true);
    });
}

} // namespace lumidex
