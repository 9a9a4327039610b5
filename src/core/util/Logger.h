#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace lumidex {

// One process-wide logger writing one logfmt line (`key=value ...`) per record to
// standard error. Records pass in development builds only (or when
// LUMIDEX_LOG=1 is set); never pass secrets as fields.
class Logger {
public:
    enum class Level { Debug, Info, Error };
    using Field = std::pair<QString, QString>;

    static Logger& instance();

    void debug(const QString& message, std::initializer_list<Field> fields = {});
    void info(const QString& message, std::initializer_list<Field> fields = {});
    void error(const QString& message, std::initializer_list<Field> fields = {});

    // Formats a record without printing it; exposed for tests.
    static QString format(Level level, const QString& message, std::initializer_list<Field> fields);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    Logger();
    void write(Level level, const QString& message, std::initializer_list<Field> fields);
    bool m_enabled;
};

inline Logger& logger() { return Logger::instance(); }

// Console lines that the application prints in every build (start-up timing,
// migrations), outside the logger.
void printConsole(const QString& line);

}  // namespace lumidex
