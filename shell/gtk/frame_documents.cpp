#include "frame_documents.h"

namespace shell::gtk {

namespace {

constexpr const char* kWorld = "quillmoor-frame-documents";
constexpr const char* kChannel = "frameDocument";

// Read in this world, `window`, `parent`, `top` and `location` are the browser's own, whatever
// the frame's page has done to its globals. WebKit runs the window's scripts in its popups too,
// and their messages do not say which view sent them: a popup's page has an opener, the window's
// own page none, as the page API tells them apart.
constexpr const char* kReport = R"js(
(() => {
  if (window === window.top || window.parent !== window.top || window.top.opener !== null) return;
  window.webkit.messageHandlers.frameDocument.postMessage(location.href);
})();
)js";

}  // namespace

FrameDocuments::FrameDocuments(WebKitUserContentManager* content, Sink sink)
    : content_(content), sink_(std::move(sink)) {
  webkit_user_content_manager_register_script_message_handler(content, kChannel, kWorld);
  received_ = connect(
      content, "script-message-received::frameDocument",
      +[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
        if (!jsc_value_is_string(value)) return;
        GCharPtr url(jsc_value_to_string(value));
        auto& documents = *static_cast<FrameDocuments*>(self);
        if (url && documents.sink_) documents.sink_(url.get());
      },
      this);
  script_ = webkit_user_script_new_for_world(kReport, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld,
                                             nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script_);
}

FrameDocuments::~FrameDocuments() {
  received_ = {};
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(script_);
  webkit_user_content_manager_unregister_script_message_handler(content_, kChannel, kWorld);
}

}  // namespace shell::gtk
