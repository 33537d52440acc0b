#pragma once
// A text file written line by line with sequential-file semantics.
//
// Opening creates a missing file and does not cut an existing one, so a file
// that is opened but never written keeps its old content. The first line
// written replaces the whole content. Every line is handed to the system at
// once and checked, and so is the close: a full disk, a directory or a
// read-only file ends the program through FatalError naming the file.
#include <string>
#include <string_view>

namespace textio {

class OutputFile {
 public:
  OutputFile() = default;  // not open
  explicit OutputFile(std::string path);
  ~OutputFile();  // closes without a check; call close() to have it checked
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `line` and a line end.
  void write_line(std::string_view line);
  // Closes and checks; closing a file that is not open does nothing.
  void close();

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool written_ = false;
};

}  // namespace textio
