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
// optional point, an optional exponent (e, E, d or D); also "NaN", "Inf" and
// "Infinity" in any case with an optional sign. A real beyond the range of a
// double is an error.
//
// Every failure (opening, end of file, a token that is not a number) throws
// FatalError with a message naming the file and, for a read, the line.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace textio {

class InputFile {
 public:
  explicit InputFile(std::string path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int32_t read_int();
  double read_real();
  // One read of values.size() reals.
  void read_reals(std::span<double> values);

  const std::string& path() const { return path_; }
  // The number of the line read last (0 before the first read).
  long line_number() const { return line_number_; }

 private:
  // Implementation state; see input_file.cpp.
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string line_;
  std::size_t position_ = 0;
  long line_number_ = 0;
  bool have_line_ = false;
};

}  // namespace textio
