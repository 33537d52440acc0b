#include "textio/program.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "textio/directory_lock.hpp"
#include "textio/fatal_error.hpp"
#include "textio/free_format.hpp"
#include "textio/standard_descriptors.hpp"
#include "textio/standard_output.hpp"

namespace textio {
namespace {

// The steps before the body, then the body, with the lock held throughout.
void run_guarded(StandardOutput standard_output, const std::function<void()>& body,
                 const std::string& locked_directory) {
  const ClosedStandardDescriptors closed = hold_closed_standard_descriptors();
  if (closed.output && standard_output == StandardOutput::kResults) {
    throw FatalError("standard output is closed: it must take the progress of the run; "
                     "no file was read or written");
  }
  const DirectoryLock lock(locked_directory);
  body();
}

}  // namespace

int run_program(std::string_view program_name, StandardOutput standard_output,
                const std::function<void()>& body, const std::string& locked_directory) {
  int status = 0;
  std::string message;  // empty: nothing to report
  try {
    run_guarded(standard_output, body, locked_directory);
  } catch (const FatalError& error) {
    message = error.what();
    status = kFatalExitStatus;
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    message = "out of memory";  // short enough to need no allocation
    status = kFatalExitStatus;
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

void allocation_error_exit(const std::string& what) {
  print_line(FreeLine().text("Allocation error in main program").str());
  throw FatalError(what);
}

}  // namespace textio
