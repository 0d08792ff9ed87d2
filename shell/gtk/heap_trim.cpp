/*
 * Queues a one-shot idle callback around malloc_trim; without glibc the function body is empty.
 */
#include "heap_trim.h"

#include <glib.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace shell::gtk {

void trim_heap_when_idle() {
#ifdef __GLIBC__
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer) -> gboolean {
        malloc_trim(0);
        // Removes the source after one run; otherwise it would trim again at every idle moment.
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
#endif
}

}  // namespace shell::gtk
