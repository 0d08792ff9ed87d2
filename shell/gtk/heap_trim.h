#pragma once
// Gives the heap's free memory back to the system once the main loop is idle: start-up and a
// page's load free far more than the window then keeps, and the allocator holds on to it.

namespace shell::gtk {

// Once per call, at the lowest priority; nothing where the C library cannot trim.
void trim_heap_when_idle();

}  // namespace shell::gtk
