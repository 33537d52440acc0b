#pragma once
// The one failure policy of all three programs: a failed open, read or write
// (or a failed index check) throws FatalError; each main catches it, prints
// the message on standard error and exits with kFatalExitStatus.
#include <stdexcept>
#include <string>

namespace textio {

inline constexpr int kFatalExitStatus = 1;

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace textio
