/*
 * Converts a host name to ASCII through libidn2, giving nothing on any failure.
 */
#include "idn_host.h"

#include <idn2.h>

#include <memory>

namespace shell {

std::optional<std::string> host_to_ascii(std::string_view host) {
  const std::string text(host);
  // c_str() ends at an embedded NUL, so the library would convert only the part before it and the
  // rest would be dropped silently.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  char* raw = nullptr;
  const int status = idn2_to_ascii_8z(text.c_str(), &raw, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  // Takes ownership before the status is looked at, so each return below frees the buffer.
  const std::unique_ptr<char, void (*)(void*)> ascii(raw, idn2_free);
  if (status != IDN2_OK || !ascii) return std::nullopt;
  return std::string(ascii.get());
}

}  // namespace shell
