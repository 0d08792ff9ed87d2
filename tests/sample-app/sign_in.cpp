#include "sign_in.h"

#include "page_chrome.h"
#include "sample_http.h"
#include "sign_in_pages.h"

namespace sample_app {

bool SignIn::known(std::string_view variant) {
  return variant == "off" || variant == "https" || variant == "hold" || variant == "http" ||
         variant == "loop";
}

std::string SignIn::provider_url(guint16 port, guint16 http_port) const {
  const std::string back = "https%3A%2F%2F127.0.0.1%3A" + std::to_string(port) + "%2Fsigned-in";
  const std::string origin = variant_ == "http" ? "http://localhost:" + std::to_string(http_port)
                                                : "https://localhost:" + std::to_string(port);
  return origin + "/provider?return=" + back;
}

bool SignIn::answer(SoupServerMessage* msg, std::string_view path, guint16 port,
                    guint16 http_port) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  if (path == "/provider") {
    // As identity providers do: never in a frame. X-Frame-Options alone, which is enough.
    soup_message_headers_remove(headers, "Content-Security-Policy");
    soup_message_headers_replace(headers, "X-Frame-Options", "DENY");
    const int after = variant_ == "hold" ? -1 : variant_ == "loop" ? 0 : 1000;
    respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
            page_head("Sample sign-in") + provider_page(after) + "</body>\n</html>\n");
    return true;
  }
  if (path == "/redirect") {
    // Sends the browser on to the address after "to=" in the query, as a sign-in's first step.
    const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
    const std::string_view to = query ? std::string_view(query) : "";
    if (!to.starts_with("to=")) return false;
    soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, std::string(to.substr(3)).c_str());
    return true;
  }
  if (path == "/signed-in" && variant_ == "loop") {
    // An application that loses the session it was just given: its page loads where the
    // provider sent the browser, and the next visit is sent to the provider again.
    loop_returned_ = !loop_returned_;
    if (loop_returned_) {
      respond(msg, SOUP_STATUS_OK, "text/html; charset=utf-8",
              page_head("Signed in") + "<body><p>Signed in</p></body>\n</html>\n");
    } else {
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND,
                                       provider_url(port, http_port).c_str());
    }
    return true;
  }
  if (path == "/signed-in") {
    const std::string set_cookie = std::string(kSignedInCookie) + "=" + random_hex(16) +
                                   "; Path=/; Max-Age=31536000; Secure; SameSite=Lax";
    soup_message_headers_append(headers, "Set-Cookie", set_cookie.c_str());
    soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, "/");
    return true;
  }
  if (path == "/" && variant_ != "off") {
    if (signed_in(msg)) return false;
    soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, provider_url(port, http_port).c_str());
    return true;
  }
  return false;
}

bool signed_in(SoupServerMessage* msg) {
  return request_cookie(msg, kSignedInCookie).has_value();
}

}  // namespace sample_app
