#include "Transaction.h"

#include "core/util/Logger.h"

namespace lumidex {

Transaction::Transaction(SqliteConnection& connection)
    : m_connection(connection), m_outermost(!connection.inTransaction()) {
    if (m_outermost)
        m_connection.executeScript(QStringLiteral("BEGIN"));
}

Transaction::~Transaction() {
    if (!m_outermost || m_done)
        return;
    try {
        m_connection.executeScript(QStringLiteral("ROLLBACK"));
    } catch (const std::exception& error) {
        logger().error(QStringLiteral("rollback failed"), {{"error", QString::fromUtf8(error.what())}});
    }
}

void Transaction::commit() {
    if (!m_outermost || m_done)
        return;
    m_connection.executeScript(QStringLiteral("COMMIT"));
    m_done = true;
}

}  // namespace lumidex
