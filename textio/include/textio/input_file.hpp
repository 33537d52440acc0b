#pragma once
// A text file read in free format.
//
// Opening creates a missing file empty (so the first read from it fails at
// the end of the file). Every read starts on a new line, takes as many lines
// as it needs and skips the rest of its last line. Numbers are separated by
// blanks (spaces, tabs, a carriage return before the line end), one comma,
// or line ends; two commas with only blanks between them, or a comma before
// the first number of a read, give an empty value, which is an error.
//
// Integers: an optional sign and decimal digits, within 32 bits; a decimal
// point or an exponent is an error. Reals: an optional sign, digits with an
// optional point (at least one digit), an optional exponent (e, E, d or D,
// then an optional sign and digits; or, as Fortran reads the ES form
// "1.234-100", a sign and digits with no letter); also "NaN", "Inf" and
// "Infinity" in any case with an optional sign. Decimal text is rounded
// correctly to the nearest double; a real beyond the range of a double is an
// error, one below it reads as a subnormal or zero. A read of no values still
// takes a line.
//
// Every failure (opening, end of file, a token that is not a number, a read
// error, a line longer than kMaxLineLength) throws FatalError with a message
// naming the file and, for a read, the line, e.g.
//   "output/seropositives.txt, line 3: expected a real number, found 'abc'"
//   "output/fobj_mixed_mumps.txt, line 4: end of file while reading"
// (at the end of the file the line named is the one that is missing).
// read_row names instead the row that the file cut short:
//   "output/seropositives.txt: row 29 of 29 has 4 of 5 numbers (end of file at line 31)"
// Memory use is bounded by the length of the longest line read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "textio/fatal_error.hpp"

namespace textio {

// The end of the file in the middle of a read.
class EndOfFile : public FatalError {
 public:
  EndOfFile(const std::string& message, long missing_line, std::size_t values_read)
      : FatalError(message), missing_line_(missing_line), values_read_(values_read) {}
  long missing_line() const { return missing_line_; }     // the first line the file lacks
  std::size_t values_read() const { return values_read_; }  // values the read had taken

 private:
  long missing_line_;
  std::size_t values_read_;
};

class InputFile {
 public:
  static constexpr std::size_t kMaxLineLength = std::size_t{64} << 20;  // 64 MiB

  explicit InputFile(std::string path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int32_t read_int();
  double read_real();
  // One read of values.size() reals.
  void read_reals(std::span<double> values);
  // read_reals for row `row` of a table of `rows` rows.
  void read_row(std::span<double> values, std::int64_t row, std::int64_t rows);

  const std::string& path() const { return path_; }
  // The number of the line read last (0 before the first read).
  long line_number() const { return line_number_; }

 private:
  // Starts a read on the next line.
  void begin_read();
  // Moves to the next line; false at the end of the file.
  bool next_line();
  // The next value of the current read (`first`: the first value of it).
  std::string_view next_token(bool first, const char* expected);
  [[noreturn]] void fail(long line, const std::string& what) const;
  [[noreturn]] void fail_at_end() const;

  // Implementation state; see input_file.cpp.
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string line_;
  std::size_t position_ = 0;
  long line_number_ = 0;
  bool have_line_ = false;
  std::size_t values_read_ = 0;  // of the read under way
};

}  // namespace textio
