#include "own_pages.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "page_extension/page_channel_protocol.h"
#include "shell/linux/program_file.h"

namespace shell::gtk {

namespace protocol = page_channel;

namespace {

GVariant* own_page_entry(guint64 id, const std::string& page_api,
                         const std::vector<std::string>& scripts) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& script : scripts) g_variant_builder_add(&list, "s", script.c_str());
  return g_variant_new("(tsas)", id, page_api.c_str(), &list);
}

}  // namespace

Expected<std::string> OwnPages::extension_folder() {
  auto executable = linux_desktop::running_executable();
  if (!executable) return Error{"the program's own path is unknown: " + executable.error().text};
  const std::filesystem::path program = executable.value();
  std::error_code error;
  std::string looked_in;
  for (const char* relative : {SHELL_PAGE_EXTENSION_BUILD_DIR, SHELL_PAGE_EXTENSION_INSTALL_DIR}) {
    const auto folder = (program.parent_path() / relative).lexically_normal();
    if (std::filesystem::is_regular_file(folder / protocol::kModuleFile, error))
      return folder.string();
    looked_in += looked_in.empty() ? folder.string() : " or " + folder.string();
  }
  return Error{std::string("the web-process extension ") + protocol::kModuleFile +
               " is in neither " + looked_in};
}

OwnPages::OwnPages(WebKitWebContext* web, std::string folder) : web_(web) {
  webkit_web_context_set_web_process_extensions_directory(web_, folder.c_str());
  // Each new web process, whenever it starts (the first, one after a crash, one kept ready for
  // later), learns the pages that are a window's own at that moment.
  initialize_ = connect(
      web_, "initialize-web-process-extensions",
      +[](WebKitWebContext* web, gpointer self) {
        webkit_web_context_set_web_process_extensions_initialization_user_data(
            web, static_cast<OwnPages*>(self)->initialization_data());
      },
      this);
}

GVariant* OwnPages::initialization_data() const {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE(protocol::kOwnPagesType));
  for (const auto& [id, page] : pages_) {
    g_variant_builder_add_value(&list, own_page_entry(id, page.page_api, page.scripts));
  }
  return g_variant_builder_end(&list);
}

std::unique_ptr<OwnPages::Entry> OwnPages::add(WebKitWebView* view, std::string page_api,
                                               std::vector<std::string> scripts) {
  const guint64 id = webkit_web_view_get_page_id(view);
  // The processes already running hear of it before the view's first load reaches one of them:
  // both go down the same connection, in order.
  webkit_web_context_send_message_to_all_extensions(
      web_,
      webkit_user_message_new(protocol::kOwnPageMessage, own_page_entry(id, page_api, scripts)));
  pages_.insert_or_assign(id, Scripts{std::move(page_api), std::move(scripts)});
  return std::make_unique<Entry>(*this, id);
}

}  // namespace shell::gtk
