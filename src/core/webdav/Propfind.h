#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumidex {

// One direct child of the backup folder, as a PROPFIND listed it.
struct WebdavEntry {
    QString name; // percent-decoded last segment
    QString path; // percent-decoded path on the server
    bool isCollection = false;
    std::optional<QDateTime> mTime; // UTC
    qint64 size = -1;
};

struct PropfindListing {
    QList<WebdavEntry> entries; // direct children only, in the server's order
    bool selfListed = false;    // the folder's own entry was in the answer
    bool selfIsCollection = false;
    int ignored = 0;                     // entries naming anything but the folder or a direct child
    std::optional<QDateTime> serverTime; // the answer's Date header, UTC
};

// The body of a PROPFIND on `folder` (a URL ending in "/"). Elements are
// matched by the "DAV:" namespace whatever their prefix; values come only
// from the propstat whose status is 200. An href counts only when it names
// the folder itself or a direct child of it on the same server. Throws
// MalformedAnswerException when the body is not a DAV multistatus.
PropfindListing parsePropfind(const QByteArray& body, const QUrl& folder);

// The status codes inside a 207 answer (of a MOVE, DELETE, ...), response
// and propstat levels alike. Throws MalformedAnswerException on malformed XML.
QList<int> multistatusCodes(const QByteArray& body);

// The propfind request body asking for type, modification time and size.
QByteArray propfindRequestBody();

// An HTTP date (RFC 1123, also the obsolete forms); none when unreadable.
std::optional<QDateTime> parseHttpDate(const QString& text);

} // namespace lumidex
