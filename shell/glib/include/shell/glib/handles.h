#pragma once
// Owning handles for GLib: references to GObjects, strings, errors, byte buffers and other GLib
// values, and signal connections, released on every path. GLib alone, so that the GTK backend,
// the benchmarks and the test programs share one set.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace shell::glib {

template <typename T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static Ref adopt(T* object) { return Ref(object); }
  // Adds a reference of its own to an object someone else owns.
  static Ref share(T* object) {
    if (object) g_object_ref(object);
    return Ref(object);
  }
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;  // a string GLib hands over

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Any other GLib value with its own release function: Owned<GMainLoop, g_main_loop_unref>.
template <typename T, auto Release>
struct ReleaseWith {
  void operator()(T* p) const { Release(p); }
};
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<T, Release>>;

using BytesPtr = Owned<GBytes, g_bytes_unref>;  // a GBytes the holder has one reference to

// A signal handler that is disconnected when this goes away, so no callback reaches a dead object.
// The instance is held weakly: one that is finalised first has taken its handlers with it, and is
// not touched again.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : id_(id) { g_weak_ref_set(&instance_, instance); }
  SignalConnection(SignalConnection&& other) noexcept { take(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      take(other);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&instance_);
  }

  // Whether the instance still exists and the handler is still on it.
  bool connected() const {
    gpointer instance = g_weak_ref_get(&instance_);
    if (!instance) return false;
    const bool on = id_ && g_signal_handler_is_connected(instance, id_);
    g_object_unref(instance);
    return on;
  }

  void disconnect() {
    if (gpointer instance = g_weak_ref_get(&instance_)) {
      if (id_ && g_signal_handler_is_connected(instance, id_)) {
        g_signal_handler_disconnect(instance, id_);
      }
      g_object_unref(instance);
    }
    g_weak_ref_set(&instance_, nullptr);
    id_ = 0;
  }

 private:
  void take(SignalConnection& other) {
    gpointer instance = g_weak_ref_get(&other.instance_);
    g_weak_ref_set(&instance_, instance);
    if (instance) g_object_unref(instance);
    g_weak_ref_set(&other.instance_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }

  // Zero-filled, a GWeakRef needs no init; `mutable` as reading it takes a strong reference.
  mutable GWeakRef instance_{};
  gulong id_ = 0;
};

template <typename Callback>
SignalConnection connect(gpointer instance, const char* signal, Callback callback, gpointer data,
                         GConnectFlags flags = GConnectFlags(0)) {
  return SignalConnection(instance, g_signal_connect_data(instance, signal, G_CALLBACK(callback),
                                                          data, nullptr, flags));
}

}  // namespace shell::glib
