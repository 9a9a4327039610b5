/*
 * Builds the exception's message once, cutting the remaining input to 100 units, and keeps a UTF-8
 * copy for what().
 */
#include "core/markup/ParseException.h"

namespace lumidex {

ParseException::ParseException(QString pattern, QString remained)
    : m_pattern(std::move(pattern)), m_remained(std::move(remained)) {
    m_message = QLatin1String("Expect [") + m_pattern + QLatin1String("], found [") +
                m_remained.left(100) + QLatin1String("...]");
    m_utf8 = m_message.toUtf8();
}

} // namespace lumidex
