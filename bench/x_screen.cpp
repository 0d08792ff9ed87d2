/*
 * Opens one X connection and uses it both to watch the root window and to inject input.
 * XScreen::open must succeed first, as it checks for XTEST and DAMAGE and creates the damage
 * object that wait_for_change relies on. The server's reports collect in the connection's event
 * queue, which drain_damage empties while wait_for_change sleeps on the socket between looks.
 * Pixels are fetched by grab, apart from that cycle.
 */
#include "x_screen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>

namespace bench {

// The body runs before the members are destroyed, so the connection is still open here. The handle
// is zero when open gave up early.
XScreen::~XScreen() {
  if (damage_) XDamageDestroy(display_.get(), damage_);
}

std::unique_ptr<XScreen> XScreen::open(std::string& error) {
  auto screen = std::make_unique<XScreen>(Token{});
  screen->display_.reset(XOpenDisplay(nullptr));
  Display* display = screen->display_.get();
  if (!display) {
    error = "cannot open the display";
    return nullptr;
  }
  int event = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error_base, &major, &minor)) {
    error = "the display has no XTEST";
    return nullptr;
  }
  if (!XDamageQueryExtension(display, &screen->damage_event_, &error_base)) {
    error = "the display has no DAMAGE";
    return nullptr;
  }
  screen->root_ = DefaultRootWindow(display);
  // Damage on the root window covers whatever any window draws, as the screen shows it.
  screen->damage_ = XDamageCreate(display, screen->root_, XDamageReportNonEmpty);
  // The round trip makes sure the server has handled the damage request before open returns, so
  // drawing after that is reported.
  XSync(display, False);
  return screen;
}

Rect XScreen::bounds() const {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_.get(), root_, &attributes);
  return {0, 0, attributes.width, attributes.height};
}

// The area must lie within the root window, or the server answers with a BadMatch error.
Image XScreen::grab(const Rect& area) const {
  Image image{area.width, area.height, {}};
  XImage* raw = XGetImage(display_.get(), root_, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!raw) return {};
  // XDestroyImage is a macro: it calls the image's own destroy function.
  const auto destroy = [](XImage* image) { XDestroyImage(image); };
  const std::unique_ptr<XImage, decltype(destroy)> owned(raw, destroy);
  image.pixels.resize(static_cast<std::size_t>(area.width) * area.height);
  const bool plain = raw->bits_per_pixel == 32 && raw->red_mask == 0xff0000 &&
                     raw->green_mask == 0xff00 && raw->blue_mask == 0xff &&
                     raw->byte_order == LSBFirst;
  for (int y = 0; y < area.height; ++y) {
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * area.width;
    if (plain) {
      // Rows may be padded, so each one starts at a multiple of bytes_per_line, not of the width.
      const auto* row = reinterpret_cast<const std::uint32_t*>(raw->data + static_cast<long>(y) *
                                                                               raw->bytes_per_line);
      // The unused top byte is masked off so that equal colours compare equal: 0xff102030 becomes
      // 0x102030.
      for (int x = 0; x < area.width; ++x) out[x] = row[x] & 0xffffff;
    } else {
      for (int x = 0; x < area.width; ++x) out[x] = XGetPixel(raw, x, y) & 0xffffff;
    }
  }
  return image;
}

// True when a damage report was among the queued events; the damage is cleared for the next.
bool XScreen::drain_damage() {
  bool damaged = false;
  Display* display = display_.get();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damage_event_ + XDamageNotify) damaged = true;
  }
  if (damaged) {
    // The server reports only when the damage goes from empty to non-empty, so without this no
    // further report would come.
    XDamageSubtract(display, damage_, None, None);
    XFlush(display);
  }
  return damaged;
}

// The queue is looked at before the clock, so a change already reported counts even when the
// deadline has passed.
bool XScreen::wait_for_change(Clock::time_point deadline) {
  Display* display = display_.get();
  while (true) {
    if (drain_damage()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    // The result of poll is not needed, as the loop checks queue and clock again. With 2500 ms
    // left and no events, it sleeps 1000, 1000 and about 500.
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
}

unsigned int XScreen::keycode(const char* keysym_name) const {
  return XKeysymToKeycode(display_.get(), XStringToKeysym(keysym_name));
}

void XScreen::key(unsigned int keycode) const {
  XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_.get(), keycode, False, CurrentTime);
  XFlush(display_.get());
}

void XScreen::move(int x, int y) const {
  XTestFakeMotionEvent(display_.get(), -1, x, y, CurrentTime);
  XFlush(display_.get());
}

// The button stays down until release is called for it, so a drag is press, move, release.
void XScreen::press(unsigned int button) const {
  XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
  XFlush(display_.get());
}

void XScreen::release(unsigned int button) const {
  XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  XFlush(display_.get());
}

}  // namespace bench
