#pragma once
// The compiled configuration, put together once at start-up.

#include "shell/context.h"
#include "shell/expected.h"

namespace quillmoor {

shell::Expected<shell::Context> build_context();

// The host of the remote application without a port, for certificate pinning.
std::string host_without_port(std::string_view host);

}  // namespace quillmoor
