/*
 * Publishes integer settings to an X display by owning its settings selection. Starting opens a
 * connection, makes a window, writes the settings to a property on it, takes the selection and
 * then announces the new manager. Later changes rewrite the same property under a higher serial.
 */
#include "xsettings.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

namespace quillmoor::test {

namespace {

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
  // Lowest byte first, whatever the machine's own order: 0x12345678 goes out as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The settings as the XSETTINGS property holds them, in little-endian order.
std::vector<unsigned char> encode(const std::map<std::string, int>& settings, unsigned serial) {
  std::vector<unsigned char> out{0, 0, 0, 0};  // LSBFirst, then padding
  put32(out, serial);
  put32(out, static_cast<std::uint32_t>(settings.size()));
  for (const auto& [name, value] : settings) {
    out.push_back(0);  // an integer
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(name.size() & 0xff));
    out.push_back(static_cast<unsigned char>(name.size() >> 8));
    out.insert(out.end(), name.begin(), name.end());
    // Pads the name to a multiple of four bytes: "Xft/DPI" has seven and gets one zero, a name of
    // eight gets none.
    out.resize(out.size() + (4 - name.size() % 4) % 4, 0);
    // Every setting carries the new serial, also one whose value is the same as before.
    put32(out, serial);  // last changed
    put32(out, static_cast<std::uint32_t>(value));
  }
  return out;
}

}  // namespace

std::unique_ptr<XSettings> XSettings::start(const std::string& display,
                                            const std::map<std::string, int>& settings) {
  auto manager = std::make_unique<XSettings>();
  manager->x_ = XOpenDisplay(display.c_str());
  if (!manager->x_) return nullptr;
  Display* x = manager->x_;
  const int screen = DefaultScreen(x);
  const ::Window root = RootWindow(x, screen);
  const Atom selection = XInternAtom(x, ("_XSETTINGS_S" + std::to_string(screen)).c_str(), False);
  if (XGetSelectionOwner(x, selection) != None) return nullptr;
  // Never mapped; it exists to own the selection and hold the property.
  manager->window_ = XCreateSimpleWindow(x, root, -1, -1, 1, 1, 0, 0, 0);
  manager->property_ = XInternAtom(x, "_XSETTINGS_SETTINGS", False);
  // Before the selection is taken, so that a client that finds the owner finds the settings there
  // too.
  manager->set(settings);
  XSetSelectionOwner(x, selection, manager->window_, CurrentTime);
  // Asks the server who owns it now, since taking a selection reports no result of its own.
  if (XGetSelectionOwner(x, selection) != manager->window_) return nullptr;
  // The manager's arrival, as the convention announces it to the screen's clients.
  XClientMessageEvent message{};
  message.type = ClientMessage;
  message.window = root;
  message.message_type = XInternAtom(x, "MANAGER", False);
  message.format = 32;
  message.data.l[0] = CurrentTime;
  message.data.l[1] = static_cast<long>(selection);
  message.data.l[2] = static_cast<long>(manager->window_);
  XSendEvent(x, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&message));
  XSync(x, False);
  return manager;
}

void XSettings::set(const std::map<std::string, int>& settings) {
  const auto bytes = encode(settings, ++serial_);
  // Sent as single bytes, which the server does not swap, so clients rely on the byte order named
  // in the data's first byte.
  XChangeProperty(x_, window_, property_, property_, 8, PropModeReplace, bytes.data(),
                  static_cast<int>(bytes.size()));
  XSync(x_, False);
}

XSettings::~XSettings() {
  // Null when the display did not open; a start that fails later still has its window and
  // connection released here.
  if (!x_) return;
  if (window_) XDestroyWindow(x_, window_);
  XCloseDisplay(x_);
}

}  // namespace quillmoor::test
