#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ in build-fuzz/ and runs each for a
# bounded number of executions, starting from a temporary copy of its seed
# corpus under fuzz/corpus/ (the committed corpus is never written).
# Usage: scripts/fuzz.sh [runs]   (default 20000 executions per target)
# Exits non-zero on a finding; the crashing inputs are kept in fuzz/artifacts/.
set -euo pipefail

runs="${1:-20000}"
if ! [[ "$runs" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [runs]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
targets=(fuzz_free_format_reader fuzz_fields)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSERO_FUZZ=ON -DSERO_TESTS=OFF -DSERO_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)" >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/sero-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp -R "$root/fuzz/corpus/$target/." "$work/$target/corpus/"
  options=(-runs="$runs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$work/$target/artifacts/")
  if [[ -f "$root/fuzz/$target.dict" ]]; then options+=(-dict="$root/fuzz/$target.dict"); fi
  log="$work/$target.log"
  if "$build/fuzz/$target" "${options[@]}" "$work/$target/corpus" >"$log" 2>&1; then
    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    echo "fuzz: $target: ${executed:-?} executions, no finding"
  else
    status=1
    echo "fuzz: $target: FINDING" >&2
    tail -n 60 "$log" >&2
    if compgen -G "$work/$target/artifacts/*" >/dev/null; then
      mkdir -p "$root/fuzz/artifacts/$target"
      cp "$work/$target/artifacts/"* "$root/fuzz/artifacts/$target/"
      echo "fuzz: inputs kept in fuzz/artifacts/$target/" >&2
    fi
  fi
done
exit "$status"
