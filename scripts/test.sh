#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimised build's tests, the
# sanitizer (ASan + UBSan) debug build's tests, the byte-for-byte agreement
# of both builds' result files on the bundled survey table, and bounded runs
# of the fuzz targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --tests
mkdir -p "$root/build"
jobs="$(nproc)"

echo "== Release build and tests"
"$root/scripts/build.sh" "$root/build/test-release" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build/test-release" --output-on-failure -j "$jobs"

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, and tests"
"$root/scripts/build.sh" "$root/build/test-asan" -DCMAKE_BUILD_TYPE=Debug -DSERO_SANITIZE=ON -DSERO_BENCH=OFF
ctest --test-dir "$root/build/test-asan" --output-on-failure -j "$jobs"

echo "== Release and sanitizer builds give identical result files"
"$root/scripts/check_reproducible.sh" "$root/build/test-release" "$root/build/test-asan"

echo "== Fuzz targets, bounded runs"
"$root/scripts/fuzz.sh" 20000

echo "All tests passed."
