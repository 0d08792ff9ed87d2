#pragma once
// The base of every test of the GTK backend: a private Xvfb display, web data and settings in
// folders of the test's own, no session bus, and criticals that end the test. When the test is
// over (its own members gone), no window or web view that was shown may be left: each is a
// failure of the test, by type and count. GLib counts instances only in a debug build, so the
// fixture watches every widget that is realised, which each shown window and its view is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xvfb.h"

namespace shell::testing {

class GtkTest : public ::testing::Test {
 protected:
  GtkTest();
  ~GtkTest() override;  // the leak check: after the derived test's members are gone

  void SetUp() override;

  // The windows and web views realised since the test began that are still alive, as
  // "type: count", or nothing when none is.
  static std::vector<std::string> live_objects();

  const std::filesystem::path& home() const { return home_; }

 private:
  XvfbDisplay display_;
  unsigned long realize_hook_ = 0;
  std::filesystem::path home_;
};

}  // namespace shell::testing
