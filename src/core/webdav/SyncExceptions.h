#pragma once

#include <QString>

#include <stdexcept>

namespace lumidex {

// The failures of a connection test; what() is the translation key shown to
// the user (UnknownException: the underlying error's text).
class SyncException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// The server answered 401.
class UnAuthorizedException : public SyncException {
public:
    UnAuthorizedException() : SyncException("Account or password is wrong") {}
};

// No answer at all: name resolution, refused connection, time-out, TLS.
class ConnectFailedException : public SyncException {
public:
    ConnectFailedException() : SyncException("Failed to connect to service") {}
};

// Any other failing answer.
class UnknownException : public SyncException {
public:
    explicit UnknownException(const QString& message) : SyncException(message.toStdString()) {}
};

// A server answer that is not the WebDAV this client expects.
class MalformedAnswerException : public std::runtime_error {
public:
    explicit MalformedAnswerException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// A failed WebDAV request. `status` is 0 when no response came (transport
// failure, time-out). The message never holds credentials.
class WebdavError : public std::runtime_error {
public:
    WebdavError(int status, const QString& message)
        : std::runtime_error(message.toStdString()), m_status(status) {}
    int status() const { return m_status; }
    bool hasResponse() const { return m_status != 0; }

private:
    int m_status;
};

} // namespace lumidex
