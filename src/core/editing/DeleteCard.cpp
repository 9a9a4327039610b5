#include "DeleteCard.h"

#include "core/db/DatabaseError.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"

#include <QPointer>

namespace lumidex {

void deleteCardToTrash(DbSession& s, const QString& cardId) {
    s.transaction([&] {
        const std::optional<MetaCard> card = MetaCardRepository::retrieveMetaCardById(s, cardId);
        if (!card)
            throw RowCountError(QStringLiteral("no card with id %1").arg(cardId));
        if (!card->referenced().isEmpty())
            throw CardReferencedError();
        TrashRepository::createDeletedMetaCard(s, *card);
        MetaCardRepository::deleteMetaCardById(s, cardId);
        ProjectRepository::deleteMetaCardFromProjects(s, cardId);
    });
}

QFuture<void> deleteCardToTrash(MyDatabase& db, ProjectRepository& projects,
                                const QString& cardId) {
    QPointer<ProjectRepository> counters(&projects);
    return db.run([cardId, counters](DbSession& s) {
        deleteCardToTrash(s, cardId);
        if (counters)
            counters->membershipsChanged();
    });
}

}  // namespace lumidex
