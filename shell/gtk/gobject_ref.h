#pragma once
// The shell's GLib handles (shell/glib/handles.h) under the names the GTK backend uses.

#include "shell/glib/handles.h"

namespace shell::gtk {

using glib::BytesPtr;
using glib::connect;
using glib::ErrorPtr;
using glib::GCharPtr;
using glib::Owned;
using glib::Ref;
using glib::SignalConnection;

}  // namespace shell::gtk
