/*
 * Drives the backup screen: exports a copy of the database, restores from a backup file and
 * exports the cards as a Markdown archive. Each operation sets the busy flag, runs its work
 * through futures off the UI thread and continues on this object's thread, where it clears the
 * flag and emits finished. Failures all go through fail, which logs, shows an error message and
 * emits finished(false). A restore takes two steps: prepareRestore inspects the file, a
 * confirmation dialog follows, and only then does restorePrepared replace the data.
 */
#include "BackupController.h"

#include "app/preferences/Messages.h"
#include "app/shell/GlobalState.h"
#include "app/shell/UiMessages.h"
#include "core/backup/MarkdownExporter.h"
#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/services/DatabaseService.h"
#include "core/util/Background.h"
#include "core/util/Futures.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

namespace lumidex {

// Uses the database registered in the service registry, which must already be registered when this
// constructor runs.
BackupController::BackupController(QObject* parent)
    : BackupController(ServiceRegistry::instance().find<MyDatabase>(), parent) {}

BackupController::BackupController(MyDatabase& db, QObject* parent) : QObject(parent), m_db(db) {}

QString BackupController::backupFileName() {
    return DatabaseService::backupFileName();
}

QString BackupController::markdownFileName() {
    return MarkdownExporter::archiveName();
}

QUrl BackupController::documentsFolder() {
    // A Documents folder that was never created is no place to open a dialog in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the Documents path is missing or is not a directory.
    return QUrl::fromLocalFile(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

QString BackupController::joinPath(const QString& folder, const QString& name) {
    // An empty folder resolves against the home folder, so the result is never a bare name
    // relative to the working directory.
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name);
}

QString BackupController::fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

bool BackupController::isFolder(const QUrl& url) {
    return QFileInfo(url.toLocalFile()).isDir();
}

QString BackupController::sizeText(qint64 bytes) {
    // Traditional format uses powers of 1024 with one decimal, so 1536 bytes are shown as 1.5 KB.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void BackupController::checkTarget(const QUrl& file) {
    const QString path = file.toLocalFile();
    // The file system is queried off the UI thread; the answer comes back through targetChecked on
    // this object's thread.
    runInBackground([path] {
        const QFileInfo info(path);
        // A dangling link is replaced too.
        return !path.isEmpty() && (info.exists() || info.isSymLink());
    }).then(this, [this, file](bool exists) { emit targetChecked(file, exists); });
}

void BackupController::setBusy(bool busy) {
    // The signal fires only on a real change, so repeated calls do not wake bindings.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BackupController::setExporting(bool exporting) {
    if (m_exporting == exporting)
        return;
    m_exporting = exporting;
    emit exportingChanged();
}

void BackupController::fail(const QString& messageKey, const QString& operation,
                            const QString& detail) {
    logger().error(QStringLiteral("backup failed"), {{"operation", operation}, {"error", detail}});
    // The detail, when present, is appended after a colon to the translated message.
    UiMessages::instance().showError(detail.isEmpty() ? Messages::tr(messageKey)
                                                      : Messages::tr(messageKey) +
                                                            QStringLiteral(": ") + detail);
    emit finished(false);
}

void BackupController::exportBackupTo(const QUrl& file) {
    const QString path = file.toLocalFile();
    // A second request while an operation runs is dropped silently, without emitting finished.
    if (path.isEmpty() || m_busy)
        return;
    setBusy(true);
    DatabaseService::exportDatabaseTo(path, m_db).then(this, [this](QFuture<void> done) {
        setBusy(false);
        // failureOf yields an empty string for a future that completed normally.
        const QString error = failureOf(done);
        if (!error.isEmpty())
            return fail(QStringLiteral("Failed to export the backup"), QStringLiteral("export"),
                        error);
        // The save dialog was the feedback; nothing more to say.
        emit finished(true);
    });
}

void BackupController::importFrom(const QUrl& file) {
    const QString path = file.toLocalFile();
    if (path.isEmpty() || m_busy)
        return;
    setBusy(true);
    DatabaseService::prepareRestore(path, m_db)
        .then(this, [this](QFuture<RestorePreparation> done) {
            setBusy(false);
            RestorePreparation preparation;
            try {
                // result() rethrows an exception stored in the future, which is why this call sits
                // inside the try.
                preparation = done.result();
            } catch (const std::exception& error) {
                return fail(QStringLiteral("Failed to import the backup"), QStringLiteral("import"),
                            QString::fromUtf8(error.what()));
            }
            switch (preparation.outcome) {
            case RestoreOutcome::Ready:
                // The busy flag is already cleared, and the actual restore starts only after the
                // user confirms.
                return askToRestore(*preparation.candidate);
            case RestoreOutcome::LiveDatabase:
                // The database in use already holds exactly this.
                emit finished(false);
                return;
            case RestoreOutcome::Empty:
            case RestoreOutcome::NotLumidex:
                logger().info(QStringLiteral("import refused"), {{"detail", preparation.detail}});
                // Empty and foreign files are refused with a notification rather than an error,
                // and are logged only at info level.
                UiMessages::instance().showNotification(preparation.messageKey());
                emit finished(false);
                return;
            case RestoreOutcome::Unreadable:
            case RestoreOutcome::Failed:
                return fail(preparation.messageKey(), QStringLiteral("import"), preparation.detail);
            default:
                // Any other outcome fails without detail, using the preparation's own message key.
                return fail(preparation.messageKey(), QStringLiteral("import"), {});
            }
        });
}

void BackupController::askToRestore(const RestoreCandidate& candidate) {
    const QString content =
        Messages::tr(QStringLiteral("The backup holds @count cards. They replace all current "
                                    "cards; a copy of the current database is kept beside it "
                                    "(lumidex.db.before-restore-…)."),
                     {{QStringLiteral("count"), QLocale().toString(candidate.cards)}});
    // The dialog callback can run after this controller is gone, so it holds a guarded pointer and
    // checks it before restoring.
    QPointer<BackupController> self(this);
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Import backup"),
        [self, candidate] {
            // The dialog is closed before the restore starts.
            UiMessages::instance().closeDialog();
            if (self)
                self->restore(candidate);
        },
        content);
}

void BackupController::restore(const RestoreCandidate& candidate) {
    // Unlike the public entry points, this does not check m_busy; it is reached only from the
    // confirmation dialog.
    setBusy(true);
    DatabaseService::restorePrepared(candidate, m_db).then(this, [this](QFuture<QString> done) {
        setBusy(false);
        const QString error = failureOf(done);
        if (!error.isEmpty())
            return fail(QStringLiteral("Failed to import the backup"), QStringLiteral("restore"),
                        error);
        UiMessages::instance().showNotification(
            QStringLiteral("Importing backup data successfully"));
        emit finished(true);
    });
}

void BackupController::exportMarkdownTo(const QUrl& file) {
    const QString path = file.toLocalFile();
    if (path.isEmpty() || m_busy)
        return;
    // Writing the archive over the open database file is refused before any work starts.
    if (DatabaseService::isDatabaseFile(path, m_db.path()))
        return fail(QStringLiteral("Failed to export Markdown files"), QStringLiteral("markdown"),
                    QStringLiteral("cannot write over the database in use"));
    // The card list is taken on the UI thread and copied into the background job by value.
    const MetaCardList cards = GlobalState::metaCards();
    setBusy(true);
    // Progress is reset to 0 of the card count before the export flag goes up, so the view does
    // not show the last run's numbers.
    m_done = 0;
    m_total = int(cards.size());
    emit progressChanged();
    setExporting(true);
    QPointer<BackupController> self(this);
    MyDatabase* db = &m_db;
    runInBackground([cards, path, self, db] {
        // The shared list holds the beginning of long contents: the rest is
        // read from the database, in batches, before anything is written.
        const MetaCardList whole(db->run([list = cards.cards()](DbSession& s) mutable {
                                       MetaCardRepository::completeContents(s, list);
                                       return list;
                                   }).result());
        // The progress callback runs on the writing thread, so it only posts the numbers to the UI
        // thread.
        MarkdownExporter::writeMarkdownZip(whole, path, [self](qsizetype done, qsizetype total) {
            // Delivered through the application object, which outlives this
            // controller; the pointer is only looked at on the UI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, done, total] {
                    if (!self)
                        return;
                    self->m_done = int(done);
                    self->m_total = int(total);
                    emit self->progressChanged();
                },
                Qt::QueuedConnection);
        });
    }).then(this, [this](QFuture<void> done) {
        // Both flags are cleared before the outcome is reported, whether the export succeeded or
        // failed.
        setExporting(false);
        setBusy(false);
        const QString error = failureOf(done);
        if (!error.isEmpty())
            return fail(QStringLiteral("Failed to export Markdown files"),
                        QStringLiteral("markdown"), error);
        emit finished(true);
    });
}

} // namespace lumidex
