#pragma once

#include "core/db/MyDatabase.h"

#include <QFuture>
#include <QString>

#include <stdexcept>

namespace lumidex {

class ProjectRepository;

// Deleting a card that other cards still refer to would leave dangling
// references in their content.
class CardReferencedError : public std::runtime_error {
public:
    CardReferencedError()
        : std::runtime_error("Delete failed, please remove the reference to the card from other "
                             "cards first") {}
};

// Moves a card to the trash in one transaction: the copy into the trash, the
// removal of the card and its own links, the removal from every project.
// Throws CardReferencedError (nothing written) when other cards refer to it,
// and a RowCountError when there is no such card.
void deleteCardToTrash(DbSession& s, const QString& cardId);
// Raises the project counters once the deletion has committed.
QFuture<void> deleteCardToTrash(MyDatabase& db, ProjectRepository& projects,
                                const QString& cardId);

}  // namespace lumidex
