#pragma once
// The user's well-known folders as the desktop has them set up (downloads, pictures, ...), which
// every backend provides from the platform's own record of them.

#include <optional>
#include <string>

namespace shell {

enum class SpecialFolder {
  desktop,
  download,
  documents,
  pictures,
  music,
  videos,
  public_share,
  templates
};

// The absolute path the user has set up for `kind`, or nothing where none is.
std::optional<std::string> special_folder(SpecialFolder kind);

}  // namespace shell
