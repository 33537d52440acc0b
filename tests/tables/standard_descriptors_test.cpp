// The table writers started with a standard descriptor closed: it is held on
// /dev/null, so no file takes its place, and the run writes what it always
// writes (their standard output carries at most a message).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "program_run.hpp"
#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

class ClosedStandardDescriptor : public ::testing::TestWithParam<std::tuple<TableWriter, int>> {};

TEST_P(ClosedStandardDescriptor, WritesTheUsualBodies) {
  const auto& [writer, fd] = GetParam();
  WorkDirectory directory;
  prepare_complete_run(directory);
  test_support::RunOptions closed;
  closed.close_input = fd == 0;
  closed.close_output = fd == 1;
  closed.close_error = fd == 2;
  const RunResult run = test_support::run_in(writer.executable, directory.root(), closed);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), read_fixture(writer.mixed_fixture));
}

std::string descriptor_name(int fd) { return fd == 0 ? "Input" : fd == 1 ? "Output" : "Error"; }

INSTANTIATE_TEST_SUITE_P(BothWriters, ClosedStandardDescriptor,
                         ::testing::Combine(::testing::ValuesIn(both_table_writers()), ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + descriptor_name(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace tables_test
