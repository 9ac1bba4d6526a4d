#!/usr/bin/env bash
# Builds the tree twice in a row and fails when the second build has anything to do: an
# unchanged tree must not rebuild or relink (a configure that rewrites a generated file, a
# custom step without outputs). Usage: tests/build_twice.sh [build folder] [ninja targets...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" ${@:+--target "$@"} >/dev/null
# A second configure too: `make run` and `make test` configure before every build.
cmake -S "$here" -B "$build" >/dev/null
plan=$(ninja -C "$build" -n -d explain ${@:+"$@"} 2>&1 || true)
if ! grep -q '^ninja: no work to do' <<<"$plan"; then
    echo "build_twice: the second build is not empty:" >&2
    grep -E '^ninja explain|^\[' <<<"$plan" | head -40 >&2
    exit 1
fi
echo "build_twice: the second build has nothing to do"
