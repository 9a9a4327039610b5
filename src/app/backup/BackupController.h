#pragma once

#include "core/services/RestoreCandidate.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <optional>

namespace lumidex {

class MyDatabase;

// The backup entries of the settings drawer: export and import of backup
// files and the Markdown export. Created with the drawer. The file dialogs
// are the view's; this does the work off the UI thread and reports through
// toasts, the confirmation dialog and the "Exporting" progress.
class BackupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(int progressDone READ progressDone NOTIFY progressChanged)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY progressChanged)
    // Where the file dialogs open.
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)
public:
    explicit BackupController(QObject* parent = nullptr);
    BackupController(MyDatabase& db, QObject* parent = nullptr);

    Q_INVOKABLE static QString backupFileName();
    Q_INVOKABLE static QString markdownFileName();
    // Path helpers for the save dialog.
    Q_INVOKABLE static QString localPath(const QUrl& url) { return url.toLocalFile(); }
    Q_INVOKABLE static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }
    Q_INVOKABLE static QString joinPath(const QString& folder, const QString& name);
    Q_INVOKABLE static QString fileNameOf(const QString& path);
    Q_INVOKABLE static bool isFolder(const QUrl& url);
    Q_INVOKABLE static QString sizeText(qint64 bytes);

    // Looks, off the UI thread, whether something exists at `file`; answers
    // with targetChecked().
    Q_INVOKABLE void checkTarget(const QUrl& file);

    // A file dialog answered with this file; a cancelled dialog calls nothing.
    Q_INVOKABLE void exportBackupTo(const QUrl& file);
    Q_INVOKABLE void importFrom(const QUrl& file);
    Q_INVOKABLE void exportMarkdownTo(const QUrl& file);

    static QUrl documentsFolder();
    bool busy() const { return m_busy; }
    bool exporting() const { return m_exporting; }
    int progressDone() const { return m_done; }
    int progressTotal() const { return m_total; }

signals:
    void busyChanged();
    void exportingChanged();
    void progressChanged();
    // For tests and the view: the work behind one entry has ended.
    void finished(bool success);
    void targetChecked(const QUrl& file, bool exists);

private:
    void setBusy(bool busy);
    void setExporting(bool exporting);
    void askToRestore(const RestoreCandidate& candidate);
    void restore(const RestoreCandidate& candidate);
    void fail(const QString& messageKey, const QString& operation, const QString& detail);

    MyDatabase& m_db;
    bool m_busy = false;
    bool m_exporting = false;
    int m_done = 0;
    int m_total = 0;
};

} // namespace lumidex
