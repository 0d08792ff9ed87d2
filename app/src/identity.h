#pragma once
// Who the application is: the identity record, built once at start-up.

#include <string>

#include "semver.h"
#include "shell/expected.h"

namespace quillmoor {

struct Package {
  std::string name;
  std::string version_text;
  SemVer version;
  std::string authors;
  std::string description;
};

struct Identity {
  std::string product_name;
  std::string identifier;
  std::string window_title;
  Package package;
};

shell::Expected<Identity> make_identity();

}  // namespace quillmoor
