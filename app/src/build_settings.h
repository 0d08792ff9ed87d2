#pragma once
// The settings fixed when the program is built (CMake cache variables); nothing is read at run
// time.

#include <chrono>
#include <span>
#include <string>
#include <string_view>

namespace quillmoor::build {

extern const std::string_view remote_host;  // host, or host:port in test and demo builds
extern const std::string_view url_opener;
extern const std::span<const std::string> open_url_schemes;
extern const std::string_view trusted_cert_pem;  // empty but in test and demo builds
extern const bool mock_capture_devices;          // test builds only
// How long the host page waits for the remote application before it shows the failure; shorter
// in test builds only.
extern const std::chrono::milliseconds failure_delay;

}  // namespace quillmoor::build
