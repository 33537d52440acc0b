/*
 * Prints the message first and then leaves by exception, so ProgramExit carries the failure status
 * up the stack.
 */
#include "allocation_error.hpp"

#include "textio/fatal_error.hpp"
#include "textio/free_format.hpp"
#include "textio/program.hpp"
#include "textio/standard_output.hpp"

namespace tables {

void report_allocation_error() {
  textio::print_line(textio::FreeLine().text("Allocation error in main program").str());
  throw textio::ProgramExit{textio::kFatalExitStatus};
}

}  // namespace tables
