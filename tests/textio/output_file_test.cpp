// Output files: content kept until the first write, replaced by it, every
// failure reported with the file named.
#include "textio/output_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "temp_dir.hpp"
#include "textio/fatal_error.hpp"

namespace {

using textio::FatalError;
using textio::OutputFile;

// Fixture for tests that work on real files in a fresh directory. Its helper turns a thrown error
// into text, so one EXPECT_EQ can check both that a call fails and the exact message; "" stands
// for success.
class OutputFileTest : public textio_test::TempDirTest {
 protected:
  // The message of the FatalError that `action` throws, or "" when none.
  template <typename Action>
  static std::string failure(Action action) {
    // An exception of another type is not caught here and fails the test.
    try {
      action();
    } catch (const FatalError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(OutputFileTest, MissingFileIsCreated) {
  OutputFile file(path("new.txt"));
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.path(), path("new.txt"));
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_TRUE(std::filesystem::is_regular_file(path("new.txt")));
  EXPECT_EQ(read_file("new.txt"), "");
}

TEST_F(OutputFileTest, ContentKeptWhenNeverWritten) {
  write_file("old.txt", "old content\n");
  {
    // Both ways of closing are tried, close() here and the destructor below, because neither may
    // cut a file that had no write.
    OutputFile file(path("old.txt"));
    file.close();
  }
  {
    OutputFile unclosed(path("old.txt"));
  }
  EXPECT_EQ(read_file("old.txt"), "old content\n");
}

TEST_F(OutputFileTest, FirstWriteReplacesContent) {
  // The old content is 39 bytes and the new one 8, so a write that merely overwrote from the start
  // would leave a visible tail.
  write_file("old.txt", "a much longer old content\nin two lines\n");
  OutputFile file(path("old.txt"));
  file.write_line("1");
  file.write_line("");
  file.write_line(" 2.5");
  file.close();
  file.close();  // closing again does nothing
  EXPECT_EQ(read_file("old.txt"), "1\n\n 2.5\n");
}

TEST_F(OutputFileTest, MovedFileKeepsWriting) {
  OutputFile first(path("f.txt"));
  first.write_line("a");
  // The move has to carry over the fact that a line was already written. Otherwise the next write
  // would count as the first one and replace "a".
  OutputFile second(std::move(first));
  EXPECT_FALSE(first.is_open());
  second.write_line("b");
  OutputFile third;
  third = std::move(second);
  third.write_line("c");
  third.close();
  EXPECT_EQ(read_file("f.txt"), "a\nb\nc\n");
  // The text of this message is left open; the test requires just that writing to a moved-from
  // file throws FatalError.
  EXPECT_NE(failure([&] { second.write_line("d"); }), "");
}

TEST_F(OutputFileTest, FifoIsWrittenWithoutTruncation) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // The read end is opened first and without blocking: a blocking open of either end of a FIFO
  // waits for the other, which would hang this single thread.
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile file(path("fifo"));
  file.write_line("x");
  file.close();
  // Zero-filled, so the two bytes read are followed by a terminator when the buffer is turned into
  // a string.
  char buffer[8] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer), "x\n");
  ::close(reader);
}

TEST_F(OutputFileTest, FailuresNameTheFile) {
  std::filesystem::create_directory(path("dir"));
  // /dev/full can be opened but fails writes with "No space left on device". Going through a link
  // also shows that messages name the path as given, not its target.
  std::filesystem::create_symlink("/dev/full", path("full.txt"));
  std::filesystem::create_directory_symlink(path("dir"), path("dirlink.txt"));
  const std::string full = path("full.txt");
  EXPECT_EQ(failure([&] { OutputFile(path("dir")); }), "cannot open " + path("dir") + ": Is a directory");
  EXPECT_EQ(failure([&] { OutputFile(path("dirlink.txt")); }), "cannot open " + path("dirlink.txt") + ": Is a directory");
  EXPECT_EQ(failure([&] { OutputFile(path("missing/f.txt")); }),
            "cannot open " + path("missing/f.txt") + ": No such file or directory");
  EXPECT_EQ(failure([&] { OutputFile(full).write_line("1"); }), "cannot write " + full + ": No space left on device");
  // Opening /dev/full and closing it without a write is not a failure.
  EXPECT_EQ(failure([&] { OutputFile(full).close(); }), "");
}

TEST_F(OutputFileTest, ReadOnlyFileFailsAtOpen) {
  write_file("ro.txt", "kept\n");
  std::filesystem::permissions(path("ro.txt"), std::filesystem::perms::owner_read);
  // A user such as root passes over the permission bits, so the open would succeed and the
  // expectation below could not hold.
  if (::access(path("ro.txt").c_str(), W_OK) == 0) GTEST_SKIP() << "running with permission to write anything";
  EXPECT_EQ(failure([&] { OutputFile(path("ro.txt")); }), "cannot open " + path("ro.txt") + ": Permission denied");
  EXPECT_EQ(read_file("ro.txt"), "kept\n");
}

}  // namespace
