#include "CoreServices.h"

#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

void registerCoreServices() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.has<KeyValueStore>())
        return;
    KeyValueStore& store = getStorage();
    MyDatabase& db = MyDatabase::instance();
    registry.put<KeyValueStore>(store);
    registry.put<MyDatabase>(db);
    // Live for the whole process, like the registry itself.
    registry.put<MetaCardRepository>(*new MetaCardRepository(db, store));
    registry.put<ProjectRepository>(*new ProjectRepository(db));
    registry.put<TrashRepository>(*new TrashRepository(db));
}

}  // namespace lumidex
