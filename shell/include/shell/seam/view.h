#pragma once
// The web view of a shell window, as the core sees it: the documents it shows.

#include <string>
#include <vector>

#include "shell/rules/accessible_window.h"

namespace shell {

// One web view, owned by its window (WindowBackend::view()). The public calls are the same on
// every platform and hold what is decided once for all of them; a backend implements the `*_impl`
// hooks. Every call happens on the main thread.
class ViewBackend {
 public:
  ViewBackend() = default;
  virtual ~ViewBackend() = default;
  ViewBackend(const ViewBackend&) = delete;
  ViewBackend& operator=(const ViewBackend&) = delete;

  // Held until the first top-level document has committed, then run in order: before that the
  // view shows its initial empty document, which the first page replaces, and a script run there
  // would be lost.
  void evaluate_script(std::string script);
  // Opens the view's inspector, or closes it when it is open.
  void toggle_inspector() { toggle_inspector_impl(); }
  // The state of the application in the view's frame, for what a screen reader hears of the
  // window itself: trying to load it, failed (with the reason shown), loaded.
  void frame_phase(FramePhase phase, const std::string& reason) { frame_phase_impl(phase, reason); }

 protected:
  // The backend reports each committed top-level document; the first releases held scripts.
  void document_committed();

 private:
  virtual void evaluate_script_impl(const std::string& script) = 0;
  virtual void toggle_inspector_impl() = 0;
  // A backend whose windows cannot say it says nothing.
  virtual void frame_phase_impl(FramePhase, const std::string&) {}

  bool committed_ = false;
  std::vector<std::string> held_scripts_;
};

}  // namespace shell
