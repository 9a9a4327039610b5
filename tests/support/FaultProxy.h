#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace lumidex::test {

// A scripted HTTP server in front of a real one (Apache): requests pass
// through unchanged unless a rule for their method says otherwise, so a
// test gets on demand what a healthy server never does. One request per
// connection; answers carry "Connection: close".
class FaultProxy {
public:
    enum class Fault {
        Status,       // answer `status` with a short body (401 asks for Basic)
        InnerFailure, // 207 whose response inside says 423
        Stall,        // read the request, never answer
        CutRequest,   // read half the request body, then drop the connection
        CutResponse,  // pass half of the real answer's body, then drop the connection
        Html,         // 200 with a login page
        Empty,        // 200 with no body at all
        MalformedXml, // 207 with XML that breaks off
        Redirect,     // 302 to another place
        Delay,        // pass through after `status` milliseconds
    };
    struct Rule {
        QByteArray method; // empty: every method
        Fault fault;
        int status = 0;
        int times = -1; // how many requests it applies to; -1: all
    };

    explicit FaultProxy(quint16 upstreamPort) : m_upstream(upstreamPort) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }
    ~FaultProxy() { dropConnections(); }

    bool listen() {
        if (m_server.isListening())
            return true;
        return m_server.listen(QHostAddress::LocalHost, m_port) && (m_port = m_server.serverPort());
    }
    quint16 port() const { return m_port; }
    // Refused connections: nobody listens on the port until listen() again.
    void refuse() {
        m_server.close();
        dropConnections();
    }

    void setRules(QList<Rule> rules) { m_rules = std::move(rules); }
    void clear() {
        m_rules.clear();
        dropConnections();
    }
    // "METHOD name" of every request seen, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Uploads (PUT or MOVE requests) being answered at one time, at most.
    int maxConcurrentUploads() const { return m_maxUploads; }
    void resetConcurrency() { m_maxUploads = 0; }
    // Every request head seen, for checks on what the client sent.
    const QByteArray& heads() const { return m_heads; }

private:
    struct Connection {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray buffer;
        QByteArray head;
        QByteArray method;
        qint64 bodyLength = 0;
        bool headDone = false;
        bool handled = false;
        bool upload = false;
        QByteArray response;
        std::optional<Rule> rule;
    };

    void dropConnections() {
        for (const auto& connection : std::as_const(m_connections)) {
            if (connection->client)
                connection->client->abort();
            if (connection->upstream)
                connection->upstream->abort();
            if (connection->upload)
                --m_uploads;
            connection->upload = false;
        }
        m_connections.clear();
    }

    void accept(QTcpSocket* socket) {
        auto connection = std::make_shared<Connection>();
        connection->client = socket;
        m_connections.append(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, connection] { onClientData(connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, connection] {
            finish(connection);
            connection->client->deleteLater();
        });
    }

    void finish(const std::shared_ptr<Connection>& connection) {
        if (connection->upload) {
            connection->upload = false;
            --m_uploads;
        }
        m_connections.removeAll(connection);
    }

    std::optional<Rule> takeRule(const QByteArray& method) {
        for (Rule& rule : m_rules) {
            if ((rule.method.isEmpty() || rule.method == method) && rule.times != 0) {
                if (rule.times > 0)
                    --rule.times;
                return rule;
            }
        }
        return std::nullopt;
    }

    void onClientData(const std::shared_ptr<Connection>& c) {
        if (!c->client)
            return;
        c->buffer += c->client->readAll();
        if (!c->headDone) {
            const qsizetype end = c->buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            c->headDone = true;
            c->head = c->buffer.left(end + 4);
            c->buffer.remove(0, end + 4);
            m_heads += c->head;
            const QList<QByteArray> lines = c->head.split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            c->method = first.value(0);
            m_requests.append(c->method + ' ' + first.value(1).split('/').last());
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    c->bodyLength = line.mid(15).trimmed().toLongLong();
            }
            c->rule = takeRule(c->method);
            if (c->method == "PUT" || c->method == "MOVE") {
                c->upload = true;
                m_maxUploads = qMax(m_maxUploads, ++m_uploads);
            }
        }
        if (c->handled)
            return;
        if (c->rule && c->rule->fault == Fault::CutRequest &&
            c->buffer.size() * 2 >= c->bodyLength) {
            c->handled = true;
            c->client->abort();
            return;
        }
        if (c->buffer.size() < c->bodyLength)
            return;
        c->handled = true;
        respond(c);
    }

    static QByteArray answer(int status, const QByteArray& reason, const QByteArray& type,
                             const QByteArray& body, const QByteArray& extra = {}) {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
               "Connection: close\r\n\r\n" + body;
    }

    void reply(const std::shared_ptr<Connection>& c, const QByteArray& bytes) {
        c->client->write(bytes);
        c->client->disconnectFromHost();
    }

    void respond(const std::shared_ptr<Connection>& c) {
        if (!c->rule)
            return forward(c, false);
        const Rule rule = *c->rule;
        switch (rule.fault) {
        case Fault::Status:
            return reply(c, answer(rule.status, "Scripted", "text/plain", "scripted failure\n",
                                   rule.status == 401
                                       ? QByteArray("WWW-Authenticate: Basic realm=\"lumidex\"\r\n")
                                       : QByteArray()));
        case Fault::InnerFailure:
            return reply(c, answer(207, "Multi-Status", "application/xml; charset=utf-8",
                                   "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
                                   "<D:response><D:href>/basic/lumidex/x.db</D:href>"
                                   "<D:status>HTTP/1.1 423 Locked</D:status></D:response>"
                                   "</D:multistatus>"));
        case Fault::Stall:
        case Fault::CutRequest:
            return;
        case Fault::Html:
            return reply(c, answer(200, "OK", "text/html",
                                   "<!DOCTYPE html><html><body><form>Log in</form></body></html>"));
        case Fault::Empty:
            return reply(c, answer(200, "OK", "application/octet-stream", QByteArray()));
        case Fault::MalformedXml:
            return reply(c, answer(207, "Multi-Status", "application/xml",
                                   "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
                                   "<D:response><D:href>/basic/lumidex/"));
        case Fault::Redirect:
            return reply(c, answer(302, "Found", "text/plain", "moved\n",
                                   "Location: http://127.0.0.1:9/elsewhere/\r\n"));
        case Fault::Delay: {
            QPointer<QTcpSocket> client = c->client;
            QTimer::singleShot(rule.status, client, [this, c] { forward(c, false); });
            return;
        }
        case Fault::CutResponse:
            return forward(c, true);
        }
    }

    void forward(const std::shared_ptr<Connection>& c, bool cut) {
        auto* upstream = new QTcpSocket(c->client);
        c->upstream = upstream;
        // One request per connection: the upstream closes after answering.
        QByteArray head;
        for (const QByteArray& line : c->head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.toLower().startsWith("connection:"))
                continue;
            head += trimmed + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        QObject::connect(upstream, &QTcpSocket::connected, upstream,
                         [upstream, head, c] { upstream->write(head + c->buffer); });
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, c, cut] {
            const QByteArray bytes = upstream->readAll();
            if (!cut) {
                if (c->client)
                    c->client->write(bytes);
                return;
            }
            c->response += bytes;
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, upstream, [c, cut] {
            if (!c->client)
                return;
            if (cut) {
                const qsizetype bodyStart = c->response.indexOf("\r\n\r\n") + 4;
                const qsizetype half = bodyStart + (c->response.size() - bodyStart) / 2;
                c->client->write(c->response.left(half));
                c->client->disconnectFromHost();
                return;
            }
            c->client->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstream);
    }

    QTcpServer m_server;
    quint16 m_upstream;
    quint16 m_port = 0;
    QList<Rule> m_rules;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<QByteArray> m_requests;
    QByteArray m_heads;
    int m_uploads = 0;
    int m_maxUploads = 0;
};

} // namespace lumidex::test
