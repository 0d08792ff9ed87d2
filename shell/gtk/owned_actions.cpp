#include "owned_actions.h"

#include "gobject_ref.h"

namespace shell::gtk {

OwnedActions::OwnedActions(GActionMap* map, std::vector<ActionEntry> entries) {
  using Weak = std::weak_ptr<std::function<void()>>;
  for (auto& entry : entries) {
    auto& callback =
        callbacks_.emplace_back(std::make_shared<std::function<void()>>(std::move(entry.activate)));
    auto action = Ref<GSimpleAction>::adopt(g_simple_action_new(entry.name, nullptr));
    g_signal_connect_data(
        action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
          if (auto callback = static_cast<Weak*>(data)->lock()) (*callback)();
        }),
        std::make_unique<Weak>(callback).release(),
        [](gpointer data, GClosure*) { std::unique_ptr<Weak>(static_cast<Weak*>(data)); },
        GConnectFlags(0));
    // The map takes its own reference; a later action of the same name replaces this one.
    g_action_map_add_action(map, G_ACTION(action.get()));
  }
}

}  // namespace shell::gtk
