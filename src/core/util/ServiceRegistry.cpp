#include "ServiceRegistry.h"

namespace lumidex {

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

}  // namespace lumidex
