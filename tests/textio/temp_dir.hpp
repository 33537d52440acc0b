#pragma once
// A fresh scratch directory for one test, removed with everything in it at
// the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "program_run.hpp"

namespace textio_test {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace();
    dir_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write_file(const std::string& name, const std::string& content) const {
    test_support::write_file(dir_ / name, content);
  }

  std::string read_file(const std::string& name) const {
    return test_support::read_file(dir_ / name);
  }

  std::filesystem::path dir_;

 private:
  std::optional<test_support::ScratchDir> scratch_;
};

}  // namespace textio_test
