#include "textio/standard_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/fatal_error.hpp"

namespace textio {

void print_line(std::string_view line) {
  // stdout keeps its own buffering; a failure seen here (or at the final
  // flush in run_program) ends the program.
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputc('\n', stdout) == EOF) {
    const int error = errno;
    throw FatalError(std::string("cannot write standard output: ") +
                     (error != 0 ? std::strerror(error) : "write error"));
  }
}

}  // namespace textio
