// The sign-in's side of the server, as the `signed-out` command sets it (sign_in_pages.h has
// the provider's page): off, or / without the sign-in cookie goes to the provider, on https and
// returning after a second, never returning, over plain http, or returning at once to a
// /signed-in that loads once and then sends the next visit to the provider again.
#pragma once

#include <libsoup/soup.h>

#include <string>
#include <string_view>

namespace sample_app {

class SignIn {
 public:
  static bool known(std::string_view variant);
  void set(std::string_view variant) { variant_ = std::string(variant); }
  const std::string& variant() const { return variant_; }

  // Whether the sign-in answered the page request. The ports are the server's https one and
  // its plain-http one (0 while it has none).
  bool answer(SoupServerMessage* msg, std::string_view path, guint16 port, guint16 http_port);

 private:
  // The provider's address for a signed-out visit, with the application's return address.
  std::string provider_url(guint16 port, guint16 http_port) const;

  std::string variant_ = "off";
  bool loop_returned_ = false;
};

// Whether the request carries the cookie that the sign-in sets.
bool signed_in(SoupServerMessage* msg);

}  // namespace sample_app
