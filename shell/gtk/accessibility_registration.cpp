/*
 * Follows a chain of asynchronous D-Bus calls from the session bus to the registry on the
 * accessibility bus, and runs one callback when a listed application proves to be this process.
 * Each step starts the next from its completion handler: session bus, address, own connection,
 * then a signal subscription and a child listing, which both end in the same process ID check. The
 * steps share one State, which handlers reach through weak pointers, so an answer that outlives
 * the owner does nothing. A step that fails ends its branch silently.
 */
#include "accessibility_registration.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string>

#include "gobject_ref.h"
#include "main_loop.h"

namespace shell::gtk {

namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";

}  // namespace

struct AccessibilityRegistration::State {
  std::function<void()> registered;
  // One cancellable serves every call in the chain, so a single cancel stops whichever is under
  // way.
  Ref<GCancellable> cancel = Ref<GCancellable>::adopt(g_cancellable_new());
  Ref<GDBusConnection> bus;  // the accessibility bus, a connection of its own
  guint subscription = 0;
  bool told = false;

  // Matters when the owner goes before tell() has run. The bus member is still alive here, since
  // members are destroyed after this body.
  ~State() {
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  }
};

namespace {

using State = AccessibilityRegistration::State;
using WeakState = std::weak_ptr<State>;

// What an asynchronous call hands back to: the state, unless it has gone meanwhile.
gpointer hold(const std::shared_ptr<State>& state) {
  // The weak pointer travels through the C callback as a heap box. Each box must come back through
  // take() exactly once, or it leaks or is freed twice.
  return std::make_unique<WeakState>(state).release();
}
std::shared_ptr<State> take(gpointer held) {
  // Frees the box at the end of the statement and returns a strong pointer, null when the state
  // has gone. Handlers call this first, so the box is freed on their error paths too.
  return std::unique_ptr<WeakState>(static_cast<WeakState*>(held))->lock();
}

// Returns null on failure, cancellation included, and drops the error. A reply that is not null
// belongs to the caller, who must unref it even when the state has gone.
GVariant* finish_call(GObject* source, GAsyncResult* result) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  ErrorPtr error(raw);
  return reply;
}

void tell(const std::shared_ptr<State>& state) {
  // The signal and the listing can both name this program, so two process ID checks may succeed.
  // The first one wins.
  if (state->told) return;
  state->told = true;
  if (state->subscription)
    g_dbus_connection_signal_unsubscribe(state->bus.get(), state->subscription);
  // Cleared so that ~State does not unsubscribe again, by then without a bus.
  state->subscription = 0;
  state->bus = {};  // calls on their way keep it until they are answered
  // The weak pointer drops the callback if the owner goes before the loop gets to it. While the
  // callback runs, the locked pointer keeps the state alive, even if the callback destroys the
  // registration.
  post_to_loop([weak = WeakState(state)] {
    if (auto alive = weak.lock()) alive->registered();
  });
}

// An application the registry lists is a connection of the bus: it is this program's when that
// connection is this process's.
void check_application(const std::shared_ptr<State>& state, const char* name) {
  // Also keeps the call below from using the bus pointer that tell() has emptied, as when the
  // listing arrives after the signal has settled the matter.
  if (state->told) return;
  g_dbus_connection_call(
      state->bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, state->cancel.get(),
      +[](GObject* source, GAsyncResult* result, gpointer held) {
        auto state = take(held);
        GVariant* reply = finish_call(source, result);
        if (!reply) return;
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
        if (state && pid == static_cast<guint32>(getpid())) tell(state);
      },
      hold(state));
}

void on_children_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant* parameters, gpointer held) {
  // Only looks into the box and does not take it: the signal can fire many times. The
  // subscription's destroy function frees it.
  auto state = static_cast<WeakState*>(held)->lock();
  // Index 3 is read below, so at least four children are needed; a message with three is dropped.
  if (!state || state->told || g_variant_n_children(parameters) < 4) return;
  // (kind, index, unused, the child as a variant of (bus name, path), ...)
  using Value = Owned<GVariant, g_variant_unref>;
  const Value kind(g_variant_get_child_value(parameters, 0));
  const Value boxed(g_variant_get_child_value(parameters, 3));
  // The subscription filters by sender, path and signal name but not by signature, so the types
  // are checked before the values are read.
  if (!g_variant_is_of_type(kind.get(), G_VARIANT_TYPE_STRING) ||
      g_strcmp0(g_variant_get_string(kind.get(), nullptr), "add") != 0 ||
      !g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_VARIANT)) {
    return;
  }
  const Value child(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(child.get(), G_VARIANT_TYPE("(so)"))) return;
  const char* name = nullptr;
  // The name is borrowed from child and stays valid for this call, which copies it into its own
  // arguments.
  g_variant_get(child.get(), "(&s&o)", &name, nullptr);
  check_application(state, name);
}

// Subscribed first, then asked: an application that joins meanwhile is heard either way.
void watch_registry(const std::shared_ptr<State>& state) {
  state->subscription = g_dbus_connection_signal_subscribe(
      state->bus.get(), kRegistry, "org.a11y.atspi.Event.Object", "ChildrenChanged", kRoot, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_children_changed, hold(state),
      +[](gpointer held) { take(held); });
  g_dbus_connection_call(
      state->bus.get(), kRegistry, kRoot, "org.a11y.atspi.Accessible", "GetChildren", nullptr,
      G_VARIANT_TYPE("(a(so))"), G_DBUS_CALL_FLAGS_NONE, -1, state->cancel.get(),
      +[](GObject* source, GAsyncResult* result, gpointer held) {
        auto state = take(held);
        GVariant* reply = finish_call(source, result);
        if (!reply) return;
        Owned<GVariant, g_variant_unref> reply_ref(reply);
        if (!state) return;
        GVariantIter* children = nullptr;
        g_variant_get(reply, "(a(so))", &children);
        const char* name = nullptr;
        // Sends one process ID query for each listed application without waiting in between. The
        // borrowed names live as long as reply_ref.
        while (g_variant_iter_next(children, "(&s&o)", &name, nullptr)) {
          check_application(state, name);
        }
        g_variant_iter_free(children);
      },
      hold(state));
}

}  // namespace

// Only starts the first call; the callback can run no earlier than a later turn of the main loop.
AccessibilityRegistration::AccessibilityRegistration(std::function<void()> registered)
    : state_(std::make_shared<State>()) {
  state_->registered = std::move(registered);
  // The session bus names the accessibility bus, which is a bus of its own. GTK has started it
  // by now, unless accessibility is off, and then it is not started for this either.
  g_bus_get(
      G_BUS_TYPE_SESSION, state_->cancel.get(),
      +[](GObject*, GAsyncResult* result, gpointer held) {
        auto state = take(held);
        GError* raw = nullptr;
        auto session = Ref<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
        ErrorPtr error(raw);
        if (!state || !session) return;
        g_dbus_connection_call(
            session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
            G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, state->cancel.get(),
            +[](GObject* source, GAsyncResult* result, gpointer held) {
              auto state = take(held);
              GVariant* reply = finish_call(source, result);
              if (!reply) return;
              Owned<GVariant, g_variant_unref> reply_ref(reply);
              if (!state) return;
              const char* address = nullptr;
              g_variant_get(reply, "(&s)", &address);
              // The address leads to a message bus and not to a single peer, hence the second
              // flag: it makes GDBus say hello and get a unique name, without which the bus would
              // not route calls.
              g_dbus_connection_new_for_address(
                  address,
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, state->cancel.get(),
                  +[](GObject*, GAsyncResult* result, gpointer held) {
                    auto state = take(held);
                    GError* raw = nullptr;
                    auto bus = Ref<GDBusConnection>::adopt(
                        g_dbus_connection_new_for_address_finish(result, &raw));
                    ErrorPtr error(raw);
                    if (!state || !bus) return;
                    // Must be set before watch_registry(), which subscribes and calls through it.
                    state->bus = std::move(bus);
                    watch_registry(state);
                  },
                  hold(state));
            },
            hold(state));
      },
      hold(state_));
}

AccessibilityRegistration::~AccessibilityRegistration() {
  // Pending calls still complete, with an error, and their handlers free their boxes. The state
  // itself goes with state_ right after this.
  g_cancellable_cancel(state_->cancel.get());
}

}  // namespace shell::gtk
