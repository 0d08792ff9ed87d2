// The sample application's sign-in through an identity provider of another origin, as many web
// applications have it: while the server is signed out, a visit to / without the sign-in cookie
// is redirected to /provider on https://localhost:<same port> (or on a plain-http port), a page
// that refuses to be framed and sends the browser to /signed-in on the application's origin,
// which sets the cookie and redirects to /. /redirect?to=<URL> sends the browser on to any URL.
#pragma once

#include <string>
#include <string_view>

namespace sample_app {

inline constexpr std::string_view kSignedInCookie = "sample_signed_in";

// The provider's page: it reports where it runs, then goes to the `return` address of its query
// after `return_after_ms`, or never when that is negative.
inline std::string provider_page(int return_after_ms) {
  std::string out = R"(<body>
<main><h1>Sample sign-in</h1><p id="status">Signing you in to the sample application</p></main>
<script>
"use strict";
(() => {
  fetch("/__control/log", {method: "POST", body: "provider " + location.protocol + " " +
      location.search, keepalive: true});
  const back = new URLSearchParams(location.search).get("return");
  const after = )";
  out += std::to_string(return_after_ms);
  out += R"(;
  if (back && after >= 0) setTimeout(() => { location.href = back; }, after);
})();
</script>
)";
  return out;
}

}  // namespace sample_app
