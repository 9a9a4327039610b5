#include "SqlValue.h"

namespace lumidex {

void bindValue(Statement& statement, int index, const SqlValue& value) {
    if (const auto* integer = std::get_if<qint64>(&value))
        statement.bind(index, *integer);
    else if (const auto* text = std::get_if<QString>(&value))
        statement.bind(index, *text);
    else
        statement.bindNull(index);
}

}  // namespace lumidex
