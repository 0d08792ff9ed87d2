#pragma once
// The settings fixed when the program is built (CMake cache variables); nothing is read at run
// time.

#include <span>
#include <string>
#include <string_view>

namespace quillmoor::build {

extern const std::string_view remote_host;  // host, or host:port in test and demo builds
extern const std::string_view url_opener;
extern const std::span<const std::string> open_url_schemes;
extern const std::string_view trusted_cert_pem;  // empty but in test and demo builds
extern const bool mock_capture_devices;          // test builds only

}  // namespace quillmoor::build
