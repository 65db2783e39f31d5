// Small panel files written into a fresh temporary folder for one test.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace panel::testing {

class FixtureFiles {
 public:
  FixtureFiles() {
    std::random_device seed;
    dir_ = std::filesystem::temp_directory_path() /
           ("panel_files_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    std::filesystem::create_directories(dir_);
  }
  ~FixtureFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  FixtureFiles(const FixtureFiles&) = delete;
  FixtureFiles& operator=(const FixtureFiles&) = delete;

  // Writes the text as the named file and gives its path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace panel::testing
