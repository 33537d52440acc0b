/*
 * Reads integers and reals from a text file in free format. Each read starts on a fresh line,
 * dropping whatever the previous read left on its line, and goes on to further lines until it has
 * its values. Lines are loaded whole into one buffer, and tokens are views into it that are parsed
 * before the buffer is refilled. Errors are thrown with the path and, once reading has begun, a
 * line number. Running out of input has its own exception type, which carries the count of values
 * already read so that a row read can say how much of the row was there.
 */
#include "textio/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "textio/fatal_error.hpp"

namespace textio {
namespace {

// Counting '\r' as blank lets lines that end in CR LF read like those that end in LF alone.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The token as it appears in a message: quoted, at most 40 characters, with
// bytes that are not printable written as \xHH.
std::string quoted(std::string_view token) {
  // The limit counts bytes of the token, not of the message: 40 escaped bytes take 160 characters.
  // Byte 0xe9 comes out as \xe9.
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (token.size() > kShown) out += "...";
  out += "'";
  return out;
}

// Only `a` is folded, and only its ASCII letters, so `b` must be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// On anything but kOk, parse_real leaves `value` as it was.
enum class RealStatus { kOk, kMalformed, kOutOfRange };

// Parses a whole token as a real (see input_file.hpp for the forms).
RealStatus parse_real(std::string_view token, double& value) {
  std::size_t i = 0;
  bool negative = false;
  // The increment steps past either sign; only '-' sets the flag.
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const std::string_view rest = token.substr(i);
  if (equals_ignoring_case(rest, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return RealStatus::kOk;
  }
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity")) {
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return RealStatus::kOk;
  }
  // The normalised text for strtod: sign, digits, point, 'e', exponent.
  std::string text;
  text.reserve(token.size() + 2);
  if (negative) text += '-';
  std::size_t digits = 0;
  while (i < token.size() && is_digit(token[i])) {
    text += token[i++];
    ++digits;
  }
  if (i < token.size() && token[i] == '.') {
    text += token[i++];
    while (i < token.size() && is_digit(token[i])) {
      text += token[i++];
      ++digits;
    }
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
  if (digits == 0) return RealStatus::kMalformed;
  // The exponent letter may be e or d in either case, or be left out before a sign. strtod knows
  // only 'e', so one is always written: "1.5D3" becomes "1.5e3" (1500) and "1+5" becomes "1e+5"
  // (100000).
  if (i < token.size()) {
    const char c = token[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
      ++i;
    } else if (c != '+' && c != '-') {
      return RealStatus::kMalformed;
    }
    text += 'e';
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    std::size_t exponent_digits = 0;
    while (i < token.size() && is_digit(token[i])) {
      text += token[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0 || i != token.size()) return RealStatus::kMalformed;
  }
  // strtod rounds decimal text correctly; it sets ERANGE both for overflow
  // (result infinite) and for underflow (a subnormal or zero, accepted).
  errno = 0;
  char* end = nullptr;
  const double result = std::strtod(text.c_str(), &end);
  // strtod takes its decimal point from the locale; if it stops early, the token is refused
  // instead of yielding a cut-off number.
  if (end != text.c_str() + text.size()) return RealStatus::kMalformed;
  if (std::isinf(result)) return RealStatus::kOutOfRange;
  value = result;
  return RealStatus::kOk;
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw FatalError("cannot open " + path_ + ": " + std::strerror(errno));
  file_ = ::fdopen(fd, "r");
  if (file_ == nullptr) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here;
    // errno is saved first because close may change it.
    const int error = errno;
    ::close(fd);
    throw FatalError("cannot open " + path_ + ": " + std::strerror(error));
  }
}

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void InputFile::fail(long line, const std::string& what) const {
  throw FatalError(path_ + ", line " + std::to_string(line) + ": " + what);
}

void InputFile::fail_at_end() const {
  const long missing = line_number_ + 1;
  throw EndOfFile(path_ + ", line " + std::to_string(missing) + ": end of file while reading", missing,
                  values_read_);
}

bool InputFile::next_line() {
  line_.clear();
  position_ = 0;
  have_line_ = false;
  bool any = false;
  int c = 0;
  while ((c = getc_unlocked(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Checked before the byte is added, so a line of exactly kMaxLineLength bytes is accepted.
    if (line_.size() >= kMaxLineLength) {
      fail(line_number_ + 1, "line longer than " + std::to_string(kMaxLineLength) + " characters");
    }
    line_ += static_cast<char>(c);
  }
  if (c == EOF && std::ferror(file_)) {
    const int error = errno;
    fail(line_number_ + 1, std::string("cannot read: ") + std::strerror(error));
  }
  // A last line without '\n' still counts as a line, and so does an empty one; only an end of file
  // before any byte gives false.
  if (!any) return false;
  ++line_number_;
  have_line_ = true;
  return true;
}

void InputFile::begin_read() {
  values_read_ = 0;
  if (!next_line()) fail_at_end();
}

// The view returned points into `line_` and is valid only until the next line is loaded. A line
// end separates values as a blank does.
std::string_view InputFile::next_token(bool first, const char* expected) {
  // A comma is one separator; a second one (or one before the first value of
  // the read) leaves a value empty.
  bool comma_allowed = !first;
  // In "1,,2" the call for the second value takes the first comma and fails at the second. The
  // flag outlives a line change, so "1," followed by "2" on the next line is fine.
  for (;;) {
    while (position_ < line_.size() && is_blank(line_[position_])) ++position_;
    if (position_ >= line_.size()) {
      if (!next_line()) fail_at_end();
      continue;
    }
    if (line_[position_] == ',') {
      if (!comma_allowed) fail(line_number_, std::string("expected ") + expected + ", found an empty value");
      comma_allowed = false;
      ++position_;
      continue;
    }
    const std::size_t start = position_;
    while (position_ < line_.size() && !is_blank(line_[position_]) && line_[position_] != ',') ++position_;
    return std::string_view(line_).substr(start, position_ - start);
  }
}

std::int32_t InputFile::read_int() {
  begin_read();
  const std::string_view token = next_token(true, "an integer");
  std::size_t first_digit = 0;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) first_digit = 1;
  bool well_formed = first_digit < token.size();
  for (std::size_t i = first_digit; i < token.size(); ++i) well_formed = well_formed && is_digit(token[i]);
  if (!well_formed) fail(line_number_, "expected an integer, found " + quoted(token));
  // from_chars takes a '-' but not a '+'.
  const std::string_view digits = token[0] == '+' ? token.substr(1) : token;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // 2147483647 is accepted, 2147483648 ends up here.
  if (error == std::errc::result_out_of_range) {
    fail(line_number_, "integer out of the 32-bit range, found " + quoted(token));
  }
  if (error != std::errc() || end != digits.data() + digits.size()) {
    fail(line_number_, "expected an integer, found " + quoted(token));
  }
  return value;
}

double InputFile::read_real() {
  double value = 0;
  read_reals(std::span<double>(&value, 1));
  return value;
}

// An empty span still consumes one line. On failure the elements before the bad one are already
// overwritten.
void InputFile::read_reals(std::span<double> values) {
  begin_read();
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::string_view token = next_token(k == 0, "a real number");
    switch (parse_real(token, values[k])) {
      case RealStatus::kOk:
        break;
      case RealStatus::kMalformed:
        fail(line_number_, "expected a real number, found " + quoted(token));
      case RealStatus::kOutOfRange:
        fail(line_number_, "real number out of the range of a double, found " + quoted(token));
    }
    // Updated after each value, so that an end of file in the next one reports exactly those
    // stored.
    values_read_ = k + 1;
  }
}

// Only an end of file is reworded, for example "row 2 of 4 has 3 of 5 numbers"; a malformed number
// keeps its own message with its line.
void InputFile::read_row(std::span<double> values, std::int64_t row, std::int64_t rows) {
  try {
    read_reals(values);
  } catch (const EndOfFile& end) {
    const std::string where = "(end of file at line " + std::to_string(end.missing_line()) + ")";
    const std::string which = "row " + std::to_string(row) + " of " + std::to_string(rows);
    if (end.values_read() == 0) throw FatalError(path_ + ": " + which + " is missing " + where);
    throw FatalError(path_ + ": " + which + " has " + std::to_string(end.values_read()) + " of " +
                     std::to_string(values.size()) + " numbers " + where);
  }
}

}  // namespace textio
