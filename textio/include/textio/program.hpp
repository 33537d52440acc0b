#pragma once
// The common frame of every main: makes the standard descriptors safe, locks
// the output directory, runs the program's body, turns a failure into a
// message on standard error and a non-zero status, and flushes standard
// output.
#include <functional>
#include <string>
#include <string_view>

namespace textio {

// The directory every program of the system reads and writes its files in.
inline constexpr const char* kOutputDirectory = "output";

// What a program's standard output carries.
enum class StandardOutput {
  kResults,       // part of the run's results: a run without it must not start
  kMessagesOnly,  // at most a message: a closed one is held on /dev/null
};

// Before the body, in this order:
// 1. every closed standard descriptor is held on /dev/null, so that no file
//    opened later can take it;
// 2. a closed standard output ends a kResults program at once with
//    "<program>: standard output is closed: ..." (on standard error when that
//    is open);
// 3. `locked_directory` is locked for the whole body (see DirectoryLock); a
//    directory in use ends the program at once.
// No file is opened before step 3 has succeeded.
//
// Returns the process exit status: 0 when `body` returns normally,
// kFatalExitStatus after a FatalError or any other exception (message
// "<program>: <what>" on standard error; "<program>: out of memory" for a
// std::bad_alloc), or the status of a ProgramExit thrown by the body.
// Standard output is flushed before the message is written; if that flush
// (or an earlier write to standard output) failed, the status is
// kFatalExitStatus and, when nothing else is reported, the message is
// "<program>: cannot write standard output: <reason>".
int run_program(std::string_view program_name, StandardOutput standard_output,
                const std::function<void()>& body,
                const std::string& locked_directory = kOutputDirectory);

// Thrown to end a program early with a given status after its message has
// been printed.
struct ProgramExit {
  int status;
};

// Prints "Allocation error in main program" in free format on standard
// output and ends the program with kFatalExitStatus and `what` (which memory
// could not be obtained) as its message on standard error: a run that could
// not obtain its memory must not report success, and its standard output
// may go to a log that nobody watches.
[[noreturn]] void allocation_error_exit(const std::string& what);

}  // namespace textio
