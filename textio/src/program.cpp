#include "textio/program.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "textio/fatal_error.hpp"
#include "textio/free_format.hpp"
#include "textio/standard_output.hpp"

namespace textio {

int run_program(std::string_view program_name, const std::function<void()>& body) {
  int status = 0;
  std::string message;  // empty: nothing to report
  try {
    body();
  } catch (const FatalError& error) {
    message = error.what();
    status = kFatalExitStatus;
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& error) {
    message = error.what();
    status = kFatalExitStatus;
  } catch (...) {
    message = "unexpected exception";
    status = kFatalExitStatus;
  }
  // Standard output first, so that its lines come before the message when
  // both go to the same place; its failure is a failed write like any other.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (!flushed || std::ferror(stdout)) {
    if (message.empty()) {
      message = std::string("cannot write standard output: ") +
                (!flushed && error != 0 ? std::strerror(error) : "write error");
    }
    status = kFatalExitStatus;
  }
  if (!message.empty()) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program_name.size()), program_name.data(), message.c_str());
  }
  return status;
}

void allocation_error_exit() {
  print_line(FreeLine().text("Allocation error in main program").str());
  throw ProgramExit{kFatalExitStatus};
}

}  // namespace textio
