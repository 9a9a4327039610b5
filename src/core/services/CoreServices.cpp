#include "CoreServices.h"

#include "core/db/MyDatabase.h"
#include "core/storage/KeyValueStore.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

void registerCoreServices() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.has<KeyValueStore>())
        return;
    registry.put<KeyValueStore>(getStorage());
    registry.put<MyDatabase>(MyDatabase::instance());
}

}  // namespace lumidex
