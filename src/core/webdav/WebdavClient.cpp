#include "WebdavClient.h"

#include "SyncExceptions.h"
#include "WebdavSyncConfig.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace lumidex {

namespace {

int environmentMs(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

} // namespace

WebdavTimeouts WebdavTimeouts::fromEnvironment() {
    WebdavTimeouts timeouts;
    timeouts.connectMs = environmentMs("LUMIDEX_WEBDAV_CONNECT_TIMEOUT_MS", timeouts.connectMs);
    timeouts.inactivityMs = environmentMs("LUMIDEX_WEBDAV_IDLE_TIMEOUT_MS", timeouts.inactivityMs);
    return timeouts;
}

WebdavClient::WebdavClient(const QUrl& folder, const QString& account, const QString& password,
                           QObject* parent)
    : QObject(parent), m_folder(folder), m_account(account), m_password(password),
      m_timeouts(WebdavTimeouts::fromEnvironment()) {
    m_folder.setUserInfo({});
    // Nothing of a request or its answer is kept on disk or shared.
    m_network.setCookieJar(nullptr);
    connect(&m_network, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                // Asked again for the same request: the server refused these
                // credentials; leaving the authenticator empty ends it in 401.
                if (reply->property("lumidexAuthTried").toBool())
                    return;
                reply->setProperty("lumidexAuthTried", true);
                authenticator->setUser(m_account);
                authenticator->setPassword(m_password);
            });
}

QUrl WebdavClient::urlOf(const QString& name) const {
    QUrl url = m_folder;
    url.setPath(m_folder.path(QUrl::FullyEncoded) +
                    QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
    return url;
}

QString WebdavClient::describe(const Request& request) {
    return QString::fromLatin1(request.verb) + QLatin1Char(' ') + redactedUrl(request.url);
}

void WebdavClient::fail(const Request& request, const Reply& reply) {
    throw WebdavError(reply.status, describe(request) + QStringLiteral(": ") +
                                        QString::number(reply.status) + QLatin1Char(' ') +
                                        QString::fromLatin1(reply.reason));
}

QFuture<WebdavClient::Reply> WebdavClient::send(const Request& request) {
    auto promise = std::make_shared<QPromise<Reply>>();
    QFuture<Reply> future = promise->future();
    promise->start();

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QFile> upload;
    if (!request.uploadPath.isEmpty()) {
        upload = std::make_unique<QFile>(request.uploadPath);
        if (!upload->open(QIODevice::ReadOnly)) {
            promise->setException(std::make_exception_ptr(std::runtime_error(
                ("cannot read " + request.uploadPath + ": " + upload->errorString())
                    .toStdString())));
            promise->finish();
            return future;
        }
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, upload->size());
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArrayLiteral("application/octet-stream"));
    }
    std::shared_ptr<QFile> sink;
    if (!request.downloadPath.isEmpty()) {
        sink = std::make_shared<QFile>(request.downloadPath);
        if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            promise->setException(std::make_exception_ptr(std::runtime_error(
                ("cannot write " + request.downloadPath + ": " + sink->errorString())
                    .toStdString())));
            promise->finish();
            return future;
        }
    }

    QNetworkReply* reply =
        upload ? m_network.sendCustomRequest(networkRequest, request.verb, upload.get())
               : m_network.sendCustomRequest(networkRequest, request.verb, request.data);
    if (upload)
        upload.release()->setParent(reply);

    // One timer per request: the connection first, then inactivity.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty("lumidexTimedOut", true);
        reply->abort();
    });
    timer->start(m_timeouts.connectMs);
    const int inactivityMs = m_timeouts.inactivityMs;
    const auto progressed = [timer, inactivityMs] { timer->start(inactivityMs); };
    connect(reply, &QNetworkReply::requestSent, timer, progressed);
    connect(reply, &QNetworkReply::uploadProgress, timer, progressed);
    connect(reply, &QNetworkReply::downloadProgress, timer, progressed);
    connect(reply, &QNetworkReply::metaDataChanged, timer, progressed);

    auto received = std::make_shared<qint64>(0);
    if (sink) {
        connect(reply, &QNetworkReply::readyRead, reply, [reply, sink, received] {
            // Only a successful answer is worth keeping; an error page is read
            // into memory for the message.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200)
                return;
            const QByteArray chunk = reply->readAll();
            if (sink->write(chunk) != chunk.size()) {
                reply->setProperty("lumidexWriteFailed", sink->errorString());
                reply->abort();
                return;
            }
            *received += chunk.size();
        });
    }

    connect(reply, &QNetworkReply::finished, this, [this, reply, promise, sink, received, request] {
        reply->deleteLater();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        try {
            if (reply->property("lumidexTimedOut").toBool())
                throw WebdavError(0, describe(request) + QStringLiteral(": timed out"));
            const QString writeError = reply->property("lumidexWriteFailed").toString();
            if (!writeError.isEmpty())
                throw std::runtime_error(
                    ("cannot write " + request.downloadPath + ": " + writeError).toStdString());
            if (!statusAttribute.isValid())
                throw WebdavError(0,
                                  describe(request) + QStringLiteral(": ") + reply->errorString());
            Reply answer;
            answer.status = statusAttribute.toInt();
            answer.reason =
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
            answer.serverTime = parseHttpDate(QString::fromLatin1(reply->rawHeader("Date")));
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            answer.announcedLength = length.isValid() ? length.toLongLong() : -1;
            if (sink && answer.status == 200) {
                const QByteArray rest = reply->readAll();
                if (sink->write(rest) != rest.size() || !sink->flush())
                    throw std::runtime_error(
                        ("cannot write " + request.downloadPath + ": " + sink->errorString())
                            .toStdString());
                *received += rest.size();
                sink->close();
                answer.received = *received;
            } else {
                answer.body = reply->readAll();
                answer.received = answer.body.size();
            }
            // A connection cut mid-answer: whatever arrived is not the answer.
            if (reply->error() != QNetworkReply::NoError && isSuccess(answer.status))
                throw WebdavError(0,
                                  describe(request) + QStringLiteral(": ") + reply->errorString());
            promise->addResult(answer);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

QFuture<void> WebdavClient::ping() {
    const Request request{"OPTIONS", m_folder, {}, {}, {}, {}};
    return send(request).then(this, [request](const Reply& reply) {
        if (!isSuccess(reply.status))
            fail(request, reply);
    });
}

QFuture<PropfindListing> WebdavClient::propfind(const QByteArray& depth) {
    const Request request{"PROPFIND",
                          m_folder,
                          {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}},
                          propfindRequestBody(),
                          {},
                          {}};
    const QUrl folder = m_folder;
    return send(request).then(this, [request, folder](const Reply& reply) {
        if (reply.status != 207)
            fail(request, reply);
        PropfindListing listing = parsePropfind(reply.body, folder);
        listing.serverTime = reply.serverTime;
        return listing;
    });
}

QFuture<void> WebdavClient::mkdir() {
    const Request request{"MKCOL", m_folder, {}, {}, {}, {}};
    return send(request)
        .then(this,
              [this, request](const Reply& reply) {
                  if (reply.status == 201)
                      return QtFuture::makeReadyFuture();
                  if (reply.status != 405)
                      fail(request, reply);
                  // 405 also comes from servers that know no MKCOL at all.
                  return propfind("0").then(this, [request](QFuture<PropfindListing> found) {
                      std::optional<PropfindListing> listing;
                      try {
                          listing = found.result();
                      } catch (const WebdavError& error) {
                          if (!error.hasResponse())
                              throw;
                      } catch (const MalformedAnswerException&) {
                      }
                      if (!listing || !listing->selfListed || !listing->selfIsCollection)
                          throw WebdavError(405, describe(request) +
                                                     QStringLiteral(": 405, and no folder there"));
                  });
              })
        .unwrap();
}

QFuture<PropfindListing> WebdavClient::readDir() {
    return propfind("1");
}

QFuture<void> WebdavClient::writeFromFile(const QString& localPath, const QString& name) {
    return put(localPath, name, true);
}

QFuture<void> WebdavClient::put(const QString& localPath, const QString& name,
                                bool retryAfterConflict) {
    const Request request{"PUT", urlOf(name), {}, {}, localPath, {}};
    return send(request)
        .then(this,
              [this, request, localPath, name, retryAfterConflict](const Reply& reply) {
                  if (reply.status == 200 || reply.status == 201 || reply.status == 204)
                      return QtFuture::makeReadyFuture();
                  // 409: the folder is gone (deleted on the server meanwhile).
                  if (reply.status == 409 && retryAfterConflict) {
                      return mkdir()
                          .then(this,
                                [this, localPath, name] { return put(localPath, name, false); })
                          .unwrap();
                  }
                  fail(request, reply);
              })
        .unwrap();
}

QFuture<void> WebdavClient::rename(const QString& from, const QString& to) {
    return move(from, to, true);
}

QFuture<void> WebdavClient::move(const QString& from, const QString& to, bool retryAfterConflict) {
    const Request request{
        "MOVE", urlOf(from), {{"Destination", urlOf(to).toEncoded()}, {"Overwrite", "T"}},
        {},     {},          {}};
    return send(request)
        .then(this,
              [this, request, from, to, retryAfterConflict](const Reply& reply) {
                  if (reply.status == 201 || reply.status == 204)
                      return QtFuture::makeReadyFuture();
                  if (reply.status == 207) {
                      // A multistatus may carry the failure inside.
                      const QList<int> codes = multistatusCodes(reply.body);
                      for (int code : codes) {
                          if (!isSuccess(code))
                              throw WebdavError(
                                  code, describe(request) +
                                            QStringLiteral(": 207 with %1 inside").arg(code));
                      }
                      if (codes.isEmpty())
                          throw WebdavError(207, describe(request) +
                                                     QStringLiteral(": 207 without a status"));
                      return QtFuture::makeReadyFuture();
                  }
                  if (reply.status == 409 && retryAfterConflict) {
                      return mkdir()
                          .then(this, [this, from, to] { return move(from, to, false); })
                          .unwrap();
                  }
                  fail(request, reply);
              })
        .unwrap();
}

QFuture<void> WebdavClient::remove(const QString& name) {
    const Request request{"DELETE", urlOf(name), {}, {}, {}, {}};
    return send(request).then(this, [request](const Reply& reply) {
        // Gone already is what was wanted.
        if (!isSuccess(reply.status) && reply.status != 404)
            fail(request, reply);
    });
}

QFuture<qint64> WebdavClient::download(const QString& name, const QString& localPath) {
    const Request request{"GET", urlOf(name), {}, {}, {}, localPath};
    return send(request).then(this, [request](const Reply& reply) {
        if (reply.status != 200)
            fail(request, reply);
        if (reply.announcedLength >= 0 && reply.received != reply.announcedLength)
            throw WebdavError(0, describe(request) + QStringLiteral(": received %1 of %2 bytes")
                                                         .arg(reply.received)
                                                         .arg(reply.announcedLength));
        return reply.received;
    });
}

} // namespace lumidex
