#pragma once
// What tests and benchmarks may ask of a window beyond what the program itself needs: the answer
// of a script run in its page. Not part of the seam a backend must fill; a backend whose views
// can answer implements it beside ViewBackend, and the program's own code never calls it.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "shell/seam/window.h"

namespace shell {

class TestProbe {
 public:
  // Runs `body` as an async function in the current top-level document; `done` gets the JSON of
  // its result, or the error's text with ok = false.
  virtual void evaluate_for_result(std::string body,
                                   std::function<void(bool ok, std::string json)> done) = 0;

 protected:
  ~TestProbe() = default;
};

// The probe of `window`'s view, or none when the window is gone or its backend has no probe. Hold
// it no longer than the call at hand.
inline std::shared_ptr<TestProbe> test_probe(const Window& window) {
  auto backend = window.lock();
  auto* probe = backend ? dynamic_cast<TestProbe*>(&backend->view()) : nullptr;
  if (!probe) return nullptr;
  return std::shared_ptr<TestProbe>(std::move(backend), probe);
}

}  // namespace shell
