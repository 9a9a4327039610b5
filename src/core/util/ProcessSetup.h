#pragma once

namespace lumidex {

// Process-wide settings every front end applies before doing any work.
// Without TZ, glibc re-reads /etc/localtime on every local-time conversion,
// which made reading 10,000 cards spend half its time in stat(); pointing TZ
// at the same file keeps the system zone and reads it once.
void applyProcessDefaults();

}  // namespace lumidex
