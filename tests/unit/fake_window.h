#pragma once
// A window backend that only notes what was asked of it, for tests of code that acts on the
// calling window.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/window.h"

namespace quillmoor::test {

class FakeWindow final : public shell::WindowBackend {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  void request_close() override { calls_.emplace_back("request_close"); }
  void minimize() override { calls_.emplace_back("minimize"); }
  void show() override { calls_.emplace_back("show"); }
  void start_drag() override { calls_.emplace_back("start_drag"); }
  void evaluate_script(std::string script) override {
    calls_.emplace_back("evaluate_script");
    scripts_.push_back(std::move(script));
  }
  void evaluate_for_result(std::string body,
                           std::function<void(bool ok, std::string json)>) override {
    calls_.emplace_back("evaluate_for_result");
    scripts_.push_back(std::move(body));
  }

  // The operations in the order they were asked for, by name.
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<std::string>& scripts() const { return scripts_; }

 private:
  std::string label_;
  std::vector<std::string> calls_;
  std::vector<std::string> scripts_;
};

}  // namespace quillmoor::test
