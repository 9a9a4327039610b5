#!/usr/bin/env bash
# Builds everything and runs every test: a normal build, then the same suite
# under AddressSanitizer + UndefinedBehaviorSanitizer, then a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's duration, so that the time budget of CI can be followed.
stage_start=$SECONDS
stage() {
    echo "== stage took $((SECONDS - stage_start)) s; disk: $(df -h --output=used,avail . | tail -1)"
    stage_start=$SECONDS
    echo "== $1"
}

echo "== packages"
bash scripts/install-deps.sh

jobs=${LUMIDEX_JOBS:-$(nproc)}

stage "build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIDEX_WERROR=ON \
      -DLUMIDEX_UNITY_BUILD=ON >/dev/null
cmake --build build -j "$jobs"
stage "tests"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "build (AddressSanitizer + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIDEX_SANITIZE=ON \
      -DLUMIDEX_BUILD_BENCH=OFF -DLUMIDEX_WERROR=ON -DLUMIDEX_UNITY_BUILD=ON >/dev/null
# Only what ctest runs: the normal stage has already built and checked the rest.
cmake --build build-asan -j "$jobs" --target lumidex_tests
stage "tests under sanitizers"
# Qt's own one-time allocations (plugins, fontconfig) would drown real leaks.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ -f fuzz/CMakeLists.txt ]; then
    stage "fuzz (bounded)"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++ -DLUMIDEX_FUZZ=ON -DLUMIDEX_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_targets
    bash fuzz/run.sh build-fuzz
fi
stage "done"
