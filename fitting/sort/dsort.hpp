#pragma once
// Quicksort of x in place, increasing (kflag 1, 2) or decreasing (-1, -2),
// carrying the companion y along in modes 2 and -2 (each y entry moves with
// the x entry beside it, bit for bit). Not stable: the order in which equal
// values end is fixed by the pivot rule and the scans below, and callers
// rely on it (it decides which tied samples become outliers).
//
// n <= 0 or a bad kflag writes a one-line message on standard output and
// returns with both arrays untouched. No allocation, no recursion.
namespace fitting {

void dsort(double* x, double* y, int n, int kflag);

}  // namespace fitting
