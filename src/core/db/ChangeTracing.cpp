// Which cards a write touched, for the watched reads that refresh only those.
#include "DbSession.h"

namespace lumidex {

namespace {

QString textOf(const ColumnValues& values, QLatin1String column) {
    for (const auto& [name, value] : values) {
        if (name == column) {
            if (const auto* text = std::get_if<QString>(&value))
                return *text;
        }
    }
    return {};
}

}  // namespace

void DbSession::recordCardChange(Table table, const QString& cardId) {
    m_changes.tables |= table;
    m_changes.cardIds.insert(cardId);
}

void DbSession::recordCardChanges(Table table, const QStringList& cardIds) {
    m_changes.tables |= table;
    for (const QString& id : cardIds)
        m_changes.cardIds.insert(id);
}

void DbSession::recordTagChange(const QString& tagId) {
    m_changes.tables |= Table::TagRows;
    m_changes.tagIds.insert(tagId);
}

QStringList DbSession::selectTexts(const QString& sql, const QString& value) {
    Statement statement = m_connection.prepare(sql);
    statement.bind(1, value);
    QStringList texts;
    while (statement.step())
        texts.append(statement.text(0));
    return texts;
}

ChangeSet DbSession::insertChanges(Table table, const ColumnValues& values, bool idGiven) {
    ChangeSet changes;
    changes.tables = table;
    switch (table) {
    case Table::MetaCardRows:
        changes.cardIds.insert(textOf(values, QLatin1String("id")));
        break;
    case Table::TagRows:
        changes.tagIds.insert(textOf(values, QLatin1String("id")));
        break;
    case Table::MetaCardTagRows:
    case Table::EdgeRows:
    case Table::ReferenceRows:
        // Generated ids are new; a given one may replace another card's row.
        if (idGiven) {
            const QStringList owners = selectTexts(QStringLiteral("SELECT meta_card_id FROM ") +
                                                       tableName(table) +
                                                       QStringLiteral(" WHERE id = ?1"),
                                                   textOf(values, QLatin1String("id")));
            for (const QString& owner : owners)
                changes.cardIds.insert(owner);
        }
        changes.cardIds.insert(textOf(values, QLatin1String("meta_card_id")));
        break;
    default:
        changes.untraced = table;
        break;
    }
    return changes;
}

}  // namespace lumidex
