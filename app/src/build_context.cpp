#include "build_context.h"

#include "build_settings.h"
#include "identity.h"
#include "main_capability.h"
#include "window_icon.h"
#include "window_list.h"

namespace quillmoor::pages {
extern const shell::AssetTable table;
}

namespace quillmoor {

std::string host_without_port(std::string_view host) {
  if (host.starts_with('[')) {  // [v6]:port
    auto end = host.find(']');
    return std::string(host.substr(0, end == std::string_view::npos ? host.size() : end + 1));
  }
  return std::string(host.substr(0, host.find(':')));
}

shell::Expected<shell::Context> build_context() {
  const Identity identity = make_identity();
  shell::Context context;
  context.identity = {identity.product_name, identity.package.version_text, identity.identifier};
  context.windows = window_list();
  context.assets = pages::table;
  context.local_scheme = "quillmoor";
  // The host page is shown on the remote application's origin, so that the application in its
  // frame is first party. The path is ours: /.well-known/ names are kept for registered uses
  // (RFC 8615), and none is registered under this program's identifier. It is never asked of the
  // network either: its bytes are the asset table's, and a server's answer for it is refused.
  context.own_pages_url = "https://" + std::string(build::remote_host) + "/.well-known/" +
                          context.identity.identifier + "/";
  context.global_page_api = true;
  context.default_icon = shell::WindowIcon{kWindowIconSize, kWindowIconRgba};
  // The window's page stays on the host page or the remote application itself.
  context.page_origins = {"https://" + std::string(build::remote_host)};
  // The host page frames the remote application at its root; what became of each load of it is
  // told to the host page, which shows the failure screen at once for a certain failure.
  context.watched_frame = shell::WatchedFrame{
      .window = std::string(kMainWindow),
      .url = "https://" + std::string(build::remote_host) + "/",
      .no_answer = build::failure_delay,
  };
  context.browser_schemes.assign(build::open_url_schemes.begin(), build::open_url_schemes.end());
  context.mock_capture_devices = build::mock_capture_devices;
  auto rules = shell::AccessRules::resolve({main_capability(build::remote_host)});
  if (!rules) return rules.error();
  context.access_rules = std::move(rules).value();
  if (!build::trusted_cert_pem.empty()) {
    std::vector<std::string> hosts{host_without_port(build::remote_host)};
    // The loopback certificate of tests and the demo also names the machine's own host name,
    // where the sample server runs its sign-in provider: another origin of the same server.
    if (hosts.front() == "127.0.0.1") hosts.emplace_back("localhost");
    context.trusted_certificate =
        shell::TrustedCertificate{std::move(hosts), std::string(build::trusted_cert_pem)};
  }
  return context;
}

}  // namespace quillmoor
