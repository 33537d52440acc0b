#!/usr/bin/env bash
# Sets up, builds, and runs the fitting program and both table writers on the
# bundled survey table, in a fresh working directory run/ (its output/ holds
# a copy of data/seropositives.txt and, afterwards, every result file).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
mkdir -p "$root/build"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DSERO_TESTS=OFF -DSERO_BENCH=OFF

work="$root/run"
rm -rf "$work"
mkdir -p "$work/output"
cp "$root/data/seropositives.txt" "$work/output/seropositives.txt"
cd "$work"
"$root/build/release/fitting/seropositives" > seropositives.log
"$root/build/release/tables/texreport"
"$root/build/release/tables/texreport2"

echo "Programs: $root/build/release/fitting/seropositives, $root/build/release/tables/texreport and texreport2"
echo "Results in $work/output:"
ls -1 "$work/output"
echo "Progress of the fits (iteration tables, solver reports): $work/seropositives.log"
echo
echo "output/latex_mixed_test.txt:"
cat "$work/output/latex_mixed_test.txt"
