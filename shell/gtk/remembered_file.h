#pragma once
// The file in the web data folder that keeps what the shell remembers between runs.

#include <string>

#include "shell/context.h"
#include "shell/rules/remembered.h"
#include "shell/seam/platform.h"

namespace shell::gtk {

class RememberedFile {
 public:
  // Reads the file of the context's web data folder. A private-browsing context remembers for
  // this run only. A file that cannot be read or is damaged costs one line on stderr and what it
  // held, nothing more: the next save replaces it.
  RememberedFile(const Context& context, const Platform& platform);

  Remembered& state() { return state_; }
  // Writes the whole state atomically (a new file renamed over the old), so a crash or a full
  // disk leaves the old file or the new one, never half of one.
  void save();

 private:
  std::string path_;  // empty: nothing is written
  Remembered state_;
};

}  // namespace shell::gtk
