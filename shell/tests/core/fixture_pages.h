#pragma once
// The fixture page folder and the asset table packed from it at build time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/assets.h"

namespace shell::testing {

extern const shell::AssetTable fixture_pages;

inline const std::filesystem::path kFixtureDir = SHELL_FIXTURE_PAGES_DIR;

inline shell::Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return shell::Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace shell::testing
