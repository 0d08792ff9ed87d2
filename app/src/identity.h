#pragma once
// Who the application is: the identity record, built once at start-up.

#include <cstdint>
#include <string>

namespace quillmoor {

// The version's parts come from the build (the project's version), not from a text parsed here.
struct Version {
  std::uint64_t major, minor, patch;
  friend bool operator==(const Version&, const Version&) = default;
};

struct Package {
  std::string name;
  std::string version_text;
  Version version;
  std::string authors;
  std::string description;
};

struct Identity {
  std::string product_name;
  std::string identifier;
  std::string window_title;
  Package package;
};

Identity make_identity();

}  // namespace quillmoor
