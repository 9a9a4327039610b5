#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumidex {

// A pattern the parser expected at its position did not match.
class ParseException : public std::exception {
public:
    ParseException(QString pattern, QString remained);

    const QString& pattern() const { return m_pattern; }
    const QString& remained() const { return m_remained; }
    // "Expect [<pattern>], found [<first 100 units of what remained>...]"
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_pattern;
    QString m_remained;
    QString m_message;
    QByteArray m_utf8;
};

} // namespace lumidex
