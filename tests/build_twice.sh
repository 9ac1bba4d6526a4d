#!/usr/bin/env bash
# Builds the tree twice in a row and fails when the second build does anything: an unchanged
# tree must not rebuild or relink (a configure that rewrites a generated file, a step without
# outputs). Usage: tests/build_twice.sh [build folder] [targets...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# `make run` and `make test` configure before every build: so does each round here.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" "${targets[@]}" >/dev/null
cmake -S "$here" -B "$build" >/dev/null
second=$(cmake --build "$build" "${targets[@]}" -- -d explain 2>&1)
# Ninja's own check of the source globs runs every time and is not work.
work=$(grep -E '^\[[0-9]+/[0-9]+\]' <<<"$second" | grep -v 'Re-checking globbed directories' || true)
if [[ -n "$work" ]]; then
    echo "build_twice: the second build was not empty:" >&2
    grep -E '^ninja explain' <<<"$second" | head -20 >&2 || true
    head -20 <<<"$work" >&2
    exit 1
fi
echo "build_twice: the second build had nothing to do"
