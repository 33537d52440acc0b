#pragma once
// The one way a table writer ends when memory of its own cannot be obtained.

namespace tables {

// Prints "Allocation error in main program" in free format on standard
// output and ends the program with a non-zero status (a run that could not
// build its table must not report success).
[[noreturn]] void report_allocation_error();

}  // namespace tables
