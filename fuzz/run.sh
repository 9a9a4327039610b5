#!/usr/bin/env bash
# Runs every fuzz target for a bounded time (about a minute in all) and fails
# on the first crash or broken invariant. Usage: fuzz/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

run_fuzzer() {
    local name=$1 seconds=$2
    # Work on a copy: the fuzzer adds what it finds to its corpus directory.
    local corpus
    corpus=$(mktemp -d)
    cp "$here"/corpus/markup/* "$corpus"/
    echo "== $name (${seconds}s)"
    local status=0
    "$build/fuzz/$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -dict="$here/markup.dict" -artifact_prefix="$artifacts/$name-" \
        -print_final_stats=1 "$corpus" 2>"$build/fuzz/$name.log" || status=$?
    tail -n 12 "$build/fuzz/$name.log"
    rm -rf "$corpus"
    if [ "$status" -ne 0 ]; then
        echo "fuzz: $name failed (exit $status); see $build/fuzz/$name.log and $artifacts" >&2
        return "$status"
    fi
}

run_fuzzer fuzz_markup_parser 40
run_fuzzer fuzz_markup_differential 20
