#!/usr/bin/env bash
# Runs seropositives from two build trees on the bundled survey table and
# fails unless every result file is identical byte for byte.
# Usage: scripts/check_reproducible.sh <build-dir-a> <build-dir-b>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for side in a b; do
  mkdir -p "$tmp/$side/output"
  cp "$root/data/seropositives.txt" "$tmp/$side/output/"
  touch "$tmp/$side/.silent"
done
(cd "$tmp/a" && "$1/fitting/seropositives" > stdout.txt)
(cd "$tmp/b" && "$2/fitting/seropositives" > stdout.txt)
diff -r "$tmp/a/output" "$tmp/b/output"
echo "identical: $(ls "$tmp/a/output" | wc -l) files"
