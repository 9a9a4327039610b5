#include "Propfind.h"

#include "SyncExceptions.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace lumidex {

namespace {

const QString kDav = QStringLiteral("DAV:");

bool isDav(const QXmlStreamReader& xml, QLatin1String name) {
    return xml.namespaceUri() == kDav && xml.name() == name;
}

// "HTTP/1.1 200 OK" → 200; 0 when unreadable.
int statusCode(const QString& line) {
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

// The decoded segments of an encoded path; none when a segment is empty
// inside the path ("a//b"), which no child name can produce.
std::optional<QStringList> decodedSegments(const QString& encodedPath) {
    QStringList parts = encodedPath.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList decoded;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        decoded.append(QUrl::fromPercentEncoding(part.toUtf8()));
    }
    return decoded;
}

int portOf(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool acceptableName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

struct Response {
    QString href;
    bool collection = false;
    QString lastModified;
    QString contentLength;
    QList<int> statuses;
    bool propsFrom200 = false;
};

struct Prop {
    bool collection = false;
    QString lastModified;
    QString contentLength;
};

Prop readProp(QXmlStreamReader& xml) {
    Prop prop;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("resourcetype"))) {
            while (xml.readNextStartElement()) {
                if (isDav(xml, QLatin1String("collection")))
                    prop.collection = true;
                xml.skipCurrentElement();
            }
        } else if (isDav(xml, QLatin1String("getlastmodified"))) {
            prop.lastModified = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (isDav(xml, QLatin1String("getcontentlength"))) {
            prop.contentLength = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else {
            xml.skipCurrentElement();
        }
    }
    return prop;
}

Response readResponse(QXmlStreamReader& xml) {
    Response response;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("href"))) {
            response.href = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (isDav(xml, QLatin1String("status"))) {
            response.statuses.append(
                statusCode(xml.readElementText(QXmlStreamReader::SkipChildElements)));
        } else if (isDav(xml, QLatin1String("propstat"))) {
            Prop prop;
            int status = 0;
            while (xml.readNextStartElement()) {
                if (isDav(xml, QLatin1String("prop")))
                    prop = readProp(xml);
                else if (isDav(xml, QLatin1String("status")))
                    status = statusCode(xml.readElementText(QXmlStreamReader::SkipChildElements));
                else
                    xml.skipCurrentElement();
            }
            response.statuses.append(status);
            // Properties the server could not give (404 propstat) are no values.
            if (status == 200) {
                response.propsFrom200 = true;
                response.collection = prop.collection;
                response.lastModified = prop.lastModified;
                response.contentLength = prop.contentLength;
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return response;
}

QList<Response> readMultistatus(const QByteArray& body) {
    QXmlStreamReader xml(body);
    QList<Response> responses;
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1String("multistatus")))
        throw MalformedAnswerException(xml.hasError()
                                           ? QStringLiteral("malformed XML: ") + xml.errorString()
                                           : QStringLiteral("not a WebDAV multistatus"));
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1String("response")))
            responses.append(readResponse(xml));
        else
            xml.skipCurrentElement();
    }
    // Trailing garbage or a cut body must not pass as a short listing.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        throw MalformedAnswerException(QStringLiteral("malformed XML: ") + xml.errorString());
    return responses;
}

} // namespace

PropfindListing parsePropfind(const QByteArray& body, const QUrl& folder) {
    PropfindListing listing;
    const std::optional<QStringList> folderSegments =
        decodedSegments(folder.path(QUrl::FullyEncoded));
    for (const Response& response : readMultistatus(body)) {
        const QUrl href = folder.resolved(QUrl(response.href, QUrl::StrictMode));
        const bool sameServer = href.isValid() && href.scheme() == folder.scheme() &&
                                href.host().compare(folder.host(), Qt::CaseInsensitive) == 0 &&
                                portOf(href) == portOf(folder);
        const std::optional<QStringList> segments =
            sameServer ? decodedSegments(href.path(QUrl::FullyEncoded)) : std::nullopt;
        if (!segments || !folderSegments) {
            ++listing.ignored;
            continue;
        }
        if (*segments == *folderSegments) {
            listing.selfListed = true;
            listing.selfIsCollection = response.collection;
            continue;
        }
        if (segments->size() != folderSegments->size() + 1 ||
            segments->mid(0, folderSegments->size()) != *folderSegments ||
            !acceptableName(segments->last()) || !response.propsFrom200) {
            ++listing.ignored;
            continue;
        }
        WebdavEntry entry;
        entry.name = segments->last();
        entry.path = QLatin1Char('/') + segments->join(QLatin1Char('/'));
        entry.isCollection = response.collection;
        entry.mTime = parseHttpDate(response.lastModified);
        bool ok = false;
        const qint64 size = response.contentLength.toLongLong(&ok);
        entry.size = ok ? size : -1;
        listing.entries.append(entry);
    }
    return listing;
}

QList<int> multistatusCodes(const QByteArray& body) {
    QList<int> codes;
    for (const Response& response : readMultistatus(body))
        codes += response.statuses;
    return codes;
}

QByteArray propfindRequestBody() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                             "<d:resourcetype/><d:getlastmodified/><d:getcontentlength/>"
                             "</d:prop></d:propfind>\n");
}

std::optional<QDateTime> parseHttpDate(const QString& text) {
    // RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT") and RFC 850
    // ("Sunday, 06-Nov-94 08:49:37 GMT"); fields read by hand, since a local
    // time parse would refuse the hour skipped by summer time.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z]+, ([0-9]{1,2})[ -]([A-Za-z]{3})[ -]([0-9]{2,4}) "
                       "([0-9]{2}):([0-9]{2}):([0-9]{2}) GMT$"));
    const QRegularExpressionMatch match = pattern.match(text.simplified());
    if (!match.hasMatch())
        return std::nullopt;
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = int(months.indexOf(match.captured(2))) + 1;
    int year = match.captured(3).toInt();
    if (match.captured(3).size() == 2)
        year += year < 70 ? 2000 : 1900;
    const QDate date(year, month, match.captured(1).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (month == 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace lumidex
