#include "RestoreListener.h"

#include "app/preferences/Messages.h"
#include "app/shell/UiMessages.h"
#include "core/db/MyDatabase.h"
#include "core/services/BackupExceptions.h"
#include "core/services/DatabaseService.h"
#include "core/services/PlatformFiles.h"
#include "core/services/ShareReception.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QTimer>

namespace lumidex {

RestoreListener::RestoreListener(QObject* parent)
    : RestoreListener(ServiceRegistry::instance().find<MyDatabase>(),
                      ServiceRegistry::instance().find<PlatformFiles>(),
                      ServiceRegistry::instance().find<ShareReception>(), parent) {}

RestoreListener::RestoreListener(MyDatabase& db, PlatformFiles& files, ShareReception& reception,
                                 QObject* parent)
    : QObject(parent), m_db(db), m_files(files) {
    connect(&reception, &ShareReception::filesShared, this, &RestoreListener::handle);
    connect(&reception, &ShareReception::receptionFailed, this, [](const QString& error) {
        logger().error(QStringLiteral("getIntentDataStream error: ") + error);
    });
    // After the constructor, so that whoever made this can watch it.
    QTimer::singleShot(0, this, [this, &reception] {
        const QStringList launch = reception.takeLaunchFiles();
        if (!launch.isEmpty())
            handle(launch);
    });
}

void RestoreListener::handle(const QStringList& paths) {
    logger().info(QStringLiteral("Shared:") + paths.join(QLatin1Char(',')));
    if (paths.isEmpty())
        return;
    // Only the first of several shared files is a restore.
    DatabaseService::replaceDatabase(paths.first(), m_db, m_files)
        .then(this, [this](QFuture<bool> done) {
            try {
                const bool restored = done.result();
                UiMessages::instance().showNotification(
                    restored ? QStringLiteral("Importing backup data successfully")
                             : QStringLiteral("Not valid backup file of lumidex"));
                emit handled(restored);
            } catch (const BackupToSelfException&) {
                UiMessages::instance().showError(
                    QStringLiteral("Please share backup file to other targets"));
                emit handled(false);
            } catch (const std::exception& error) {
                logger().error(QStringLiteral("shared restore failed"),
                               {{"error", QString::fromUtf8(error.what())}});
                UiMessages::instance().showError(QStringLiteral("Failed to import the backup"));
                emit handled(false);
            }
        });
}

} // namespace lumidex
