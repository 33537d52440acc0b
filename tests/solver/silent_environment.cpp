// Every test of this executable runs in a temporary working directory that
// holds ".silent", so that the solver writes no report; the report tests
// make directories of their own.
#include <gtest/gtest.h>

#include <memory>

#include "working_directory.hpp"

namespace {

class SilentEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { directory_ = std::make_unique<solver_test::ScopedWorkingDirectory>(true); }
  void TearDown() override { directory_.reset(); }

 private:
  std::unique_ptr<solver_test::ScopedWorkingDirectory> directory_;
};

const auto* const kSilent = ::testing::AddGlobalTestEnvironment(new SilentEnvironment);

}  // namespace
