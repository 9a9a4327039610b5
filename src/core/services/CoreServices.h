#pragma once

namespace lumidex {

// Registers the long-lived core services in start-up order: the key/value
// store handle, then the database (opened lazily by its first statement).
// Idempotent.
void registerCoreServices();

}  // namespace lumidex
