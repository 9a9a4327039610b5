#pragma once

#include "Propfind.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkReply;

namespace lumidex {

// How long a request may wait: for the connection and the request to go
// out, then between two signs of progress. Transfers of any size pass as
// long as bytes keep moving.
struct WebdavTimeouts {
    int connectMs = 10000;
    int inactivityMs = 30000;

    // The defaults, or LUMIDEX_WEBDAV_CONNECT_TIMEOUT_MS and
    // LUMIDEX_WEBDAV_IDLE_TIMEOUT_MS when set (tests make stalls short).
    static WebdavTimeouts fromEnvironment();
};

// A WebDAV client for one folder (a URL ending in "/"). Every operation
// names files relative to that folder; failures arrive as WebdavError (or
// MalformedAnswerException for an answer that is no WebDAV). Redirects are not
// followed and TLS certificates are always verified. Basic or Digest
// authentication, whichever the server asks for; the credentials are given
// once per request, so a wrong password ends in 401 instead of a loop.
class WebdavClient : public QObject {
    Q_OBJECT
public:
    WebdavClient(const QUrl& folder, const QString& account, const QString& password,
                 QObject* parent = nullptr);

    const QUrl& folder() const { return m_folder; }
    QUrl urlOf(const QString& name) const;
    void setTimeouts(const WebdavTimeouts& timeouts) { m_timeouts = timeouts; }

    // OPTIONS on the folder.
    QFuture<void> ping();
    // MKCOL of the folder; an existing folder counts only when a PROPFIND
    // shows it as a collection.
    QFuture<void> mkdir();
    // PROPFIND, Depth 1: the folder's direct entries.
    QFuture<PropfindListing> readDir();
    // PUT; a 409 creates the folder and tries once more.
    QFuture<void> writeFromFile(const QString& localPath, const QString& name);
    // MOVE with Overwrite: T; a 409 creates the folder and tries once more.
    QFuture<void> rename(const QString& from, const QString& to);
    QFuture<void> remove(const QString& name);
    // GET into `localPath`; the received length must match Content-Length.
    // Returns the number of bytes written.
    QFuture<qint64> download(const QString& name, const QString& localPath);

private:
    struct Reply {
        int status = 0;
        QByteArray reason;
        QByteArray body;
        std::optional<QDateTime> serverTime;
        qint64 received = 0;
        qint64 announcedLength = -1;
    };
    struct Request {
        QByteArray verb;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray data;
        QString uploadPath;   // body from this file instead of `data`
        QString downloadPath; // body into this file instead of memory
    };

    QFuture<Reply> send(const Request& request);
    QFuture<PropfindListing> propfind(const QByteArray& depth);
    QFuture<void> move(const QString& from, const QString& to, bool retryAfterConflict);
    QFuture<void> put(const QString& localPath, const QString& name, bool retryAfterConflict);
    // The request's text for logs and errors: verb and URL, no credentials.
    static QString describe(const Request& request);
    [[noreturn]] static void fail(const Request& request, const Reply& reply);

    QNetworkAccessManager m_network;
    QUrl m_folder;
    QString m_account;
    QString m_password;
    WebdavTimeouts m_timeouts;
};

} // namespace lumidex
