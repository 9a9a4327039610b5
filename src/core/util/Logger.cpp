#include "Logger.h"

#include <QDateTime>
#include <QMutex>

#include <cstdio>

namespace lumidex {

namespace {

QString quoted(const QString& value) {
    const bool needsQuotes = value.isEmpty() || value.contains(QLatin1Char(' ')) ||
                             value.contains(QLatin1Char('=')) || value.contains(QLatin1Char('"')) ||
                             value.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

const char* levelName(Logger::Level level) {
    switch (level) {
    case Logger::Level::Debug: return "debug";
    case Logger::Level::Info: return "info";
    case Logger::Level::Error: return "error";
    }
    return "info";
}

QMutex& outputMutex() {
    static QMutex mutex;
    return mutex;
}

}  // namespace

Logger::Logger() {
#ifdef NDEBUG
    m_enabled = qEnvironmentVariableIntValue("LUMIDEX_LOG") == 1;
#else
    m_enabled = qEnvironmentVariable("LUMIDEX_LOG") != QLatin1String("0");
#endif
}

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

QString Logger::format(Level level, const QString& message, std::initializer_list<Field> fields) {
    QString line = QStringLiteral("time=") +
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                   QStringLiteral(" level=") + QLatin1String(levelName(level)) +
                   QStringLiteral(" msg=") + quoted(message);
    for (const Field& field : fields)
        line += QLatin1Char(' ') + field.first + QLatin1Char('=') + quoted(field.second);
    return line;
}

void Logger::write(Level level, const QString& message, std::initializer_list<Field> fields) {
    if (!m_enabled)
        return;
    const QByteArray bytes = format(level, message, fields).toUtf8();
    QMutexLocker lock(&outputMutex());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

void Logger::debug(const QString& message, std::initializer_list<Field> fields) {
    write(Level::Debug, message, fields);
}
void Logger::info(const QString& message, std::initializer_list<Field> fields) {
    write(Level::Info, message, fields);
}
void Logger::error(const QString& message, std::initializer_list<Field> fields) {
    write(Level::Error, message, fields);
}

void printConsole(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QMutexLocker lock(&outputMutex());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace lumidex
