#pragma once
// The common frame of every main: runs the program's body, turns a
// FatalError into a message on standard error and a non-zero status, and
// flushes standard output.
#include <functional>
#include <string_view>

namespace textio {

// Returns the process exit status: 0 when `body` returns normally,
// kFatalExitStatus after a FatalError or any other exception (message
// "<program>: <what>" on standard error), or the status of a ProgramExit
// thrown by the body. Standard output is flushed before the message is
// written; if that flush (or an earlier write to standard output) failed, the
// status is kFatalExitStatus and, when nothing else is reported, the message
// is "<program>: cannot write standard output: <reason>".
int run_program(std::string_view program_name, const std::function<void()>& body);

// Thrown to end a program early with a given status after its message has
// been printed (for example the allocation message).
struct ProgramExit {
  int status;
};

// Prints "Allocation error in main program" in free format on standard
// output and ends the program through ProgramExit with kFatalExitStatus: a
// run that could not obtain its memory must not report success.
[[noreturn]] void allocation_error_exit();

}  // namespace textio
