#pragma once
// Standard input, output and error as the programs find them at start.
//
// A descriptor among 0, 1 and 2 that is closed when a program starts would be
// taken by the first file the program opens, and that file would then receive
// whatever is meant for the standard stream. Holding every closed one on
// /dev/null before anything else is opened keeps the files apart.

namespace textio {

struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed and
// says which were. Throws FatalError when one cannot be held.
ClosedStandardDescriptors hold_closed_standard_descriptors();

}  // namespace textio
