#pragma once
// The X display as the interaction benchmark sees it: the screen's pixels, told of every change
// by the DAMAGE extension, and input injected through XTEST as a device's would be.
//
// The pixels are the X server's own: what the program has put on the screen (a swap of its GL
// buffers, a copy of its cairo frame), which is what a user without a compositor sees. Neither
// the page's nor the toolkit's idea of a frame is taken on trust.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Pixels as 0xRRGGBB, row after row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Image&) const = default;
};

class XScreen {
  struct Token {
    explicit Token() = default;
  };

 public:
  explicit XScreen(Token) {}
  // The display of $DISPLAY with DAMAGE and XTEST, or nothing and the reason.
  static std::unique_ptr<XScreen> open(std::string& error);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  Rect bounds() const;
  Image grab(const Rect& area) const;

  // Until the screen has changed since the last call, or the deadline: false when it has not.
  bool wait_for_change(Clock::time_point deadline);

  void key(unsigned int keycode) const;  // a press and its release
  unsigned int keycode(const char* keysym_name) const;
  void move(int x, int y) const;
  void press(unsigned int button) const;
  void release(unsigned int button) const;

 private:
  struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  bool drain_damage();

  std::unique_ptr<Display, DisplayClose> display_;
  Window root_ = 0;
  int damage_event_ = 0;
  Damage damage_ = 0;  // destroyed before the display closes
};

}  // namespace bench
