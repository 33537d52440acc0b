#pragma once
// The nine files both table writers work on. The members are declared in the
// order in which the files are opened: constructing a TableFiles opens all of
// them, before anything is read or written. A missing input is created empty
// by its opening; no file is cut by it.
#include "textio/input_file.hpp"
#include "textio/output_file.hpp"

namespace tables {

struct TableFiles {
  textio::OutputFile latex_sero{"output/latex_sero.txt"};
  textio::OutputFile latex_mixed_test{"output/latex_mixed_test.txt"};
  textio::InputFile fobj_measles{"output/fobj_mixed_measles.txt"};
  textio::InputFile fobj_mumps{"output/fobj_mixed_mumps.txt"};
  textio::InputFile fobj_rubella{"output/fobj_mixed_rubella.txt"};
  textio::InputFile iterations_measles{"output/iterations_mixed_measles.txt"};
  textio::InputFile iterations_mumps{"output/iterations_mixed_mumps.txt"};
  textio::InputFile iterations_rubella{"output/iterations_mixed_rubella.txt"};
  textio::InputFile num_mixed_test{"output/num_mixed_test.txt"};
};

}  // namespace tables
