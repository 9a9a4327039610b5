#pragma once

namespace lumidex {

// Registers the long-lived core services in start-up order: the key/value
// store handle, the database (opened lazily by its first statement), then
// the card, project and trash repositories. Call it on the UI thread.
// Idempotent.
void registerCoreServices();

}  // namespace lumidex
