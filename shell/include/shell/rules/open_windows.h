#pragma once
// One bound on the windows that pages open, counted for the whole program: popups, sign-in
// windows and the application's own extra windows alike. A page that opens window after window
// meets it, whatever kind of window it asks for.

#include <memory>
#include <optional>

namespace shell {

class OpenWindows {
 public:
  // Besides the program's own windows: a sign-in and a few popups at once are plenty.
  static constexpr int kLimit = 6;

  // Held by an open window; gives its place back when it goes.
  class Slot {
   public:
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

   private:
    friend class OpenWindows;
    explicit Slot(std::shared_ptr<int> open) : open_(std::move(open)) {}
    std::shared_ptr<int> open_;  // the count, which a slot may outlive
  };

  OpenWindows() = default;
  OpenWindows(const OpenWindows&) = delete;
  OpenWindows& operator=(const OpenWindows&) = delete;

  // A place for one more window, or nothing when kLimit are open.
  std::optional<Slot> take();
  int open() const { return *open_; }

 private:
  std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

}  // namespace shell
