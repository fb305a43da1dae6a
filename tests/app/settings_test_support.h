// A private settings home for one test: XDG_CONFIG_HOME and XDG_CONFIG_DIRS
// point into a fresh temporary folder, removed again at the end.
#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

class SettingsHomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh TempDir. Holding it in an optional means the folder is made here
        // and removed in TearDown, rather than when the fixture is built.
        temp_.emplace();
        root_ = temp_->Path();
        // The final argument 1 replaces any value already set, so these paths win over whatever
        // the environment held before the test.
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ / "machine").c_str(), 1);
    }
    void TearDown() override { temp_.reset(); }

    const std::filesystem::path& Root() const { return root_; }
    // These only build paths; nothing creates the folders. A test that needs a file there writes
    // it with WriteFile, which makes the parents.
    std::filesystem::path UserFolder() const { return root_ / "config" / "Larkspan"; }
    std::filesystem::path UserFile() const { return UserFolder() / "registry.reg"; }
    std::filesystem::path MachineFile() const {
        return root_ / "machine" / "Larkspan" / "registry.reg";
    }

    // A file that cannot be opened reads as an empty string, because its buffer yields no
    // characters.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Parent folders are created first so a test can place a file under config/ or machine/
    // directly. Binary mode writes the bytes unchanged.
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

  private:
    std::optional<pwtest::TempDir> temp_;
    std::filesystem::path root_;
};
