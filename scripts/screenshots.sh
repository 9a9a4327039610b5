#!/usr/bin/env bash
# Renders the README's screenshots into docs/screenshots/ (offscreen, no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target lumidex-screenshots
QT_QPA_PLATFORM=offscreen ./build/src/app/lumidex-screenshots docs/screenshots
