#pragma once

#include "SqliteConnection.h"

namespace lumidex {

// RAII transaction: rolls back unless committed. Inside an open transaction it
// joins the outer one and neither commits nor rolls back itself, so nested
// calls become part of the outer unit.
class Transaction {
public:
    explicit Transaction(SqliteConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool isOutermost() const { return m_outermost; }

private:
    SqliteConnection& m_connection;
    bool m_outermost;
    bool m_done = false;
};

}  // namespace lumidex
