#include "temp_dir.h"

#include <stdlib.h>

#include <filesystem>

namespace shell::testing {

TempDir::TempDir() {
  // Short: WebKit's sandbox and the session bus put sockets under it, and socket paths are short.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace shell::testing
