/*
 * Answers WebKit's `decide-policy` signal for one view. A decision is reduced to plain facts and,
 * for navigations, new windows and responses, a request; policy_step then chooses between leaving
 * it to WebKit, downloading, and asking the navigation sink, whose verdict carry_out applies. The
 * handler's state is a small heap record tied to the signal connection. TRUE tells WebKit that the
 * decision was settled here, FALSE lets it proceed.
 */
#include "policy_dispatch.h"

#include <memory>
#include <optional>

namespace shell::gtk {

namespace {

// Holds the sink by address, so a sink that is set or emptied after connecting is what the next
// decision sees.
struct Dispatch {
  const NavigationSink* sink;
  ViewRole role;
  PageGuard* page;
};

PolicyQuestion question_of(WebKitPolicyDecisionType type) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return PolicyQuestion::navigation_action;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return PolicyQuestion::new_window_action;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return PolicyQuestion::response;
    default:
      return PolicyQuestion::other;
  }
}

ResponseFacts response_of(WebKitResponsePolicyDecision* decision) {
  ResponseFacts facts;
  facts.main_resource = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  facts.showable = webkit_response_policy_decision_is_mime_type_supported(decision);
  facts.status =
      webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
  return facts;
}

// `app_window` is let through only for a new window; on any other question it ends in ignoring the
// decision, as the remaining verdicts do.
gboolean carry_out(WebKitPolicyDecision* decision, PolicyQuestion question,
                   NavigationVerdict verdict) {
  if (verdict == NavigationVerdict::stay) return FALSE;  // WebKit goes on as it would
  // The application's own new window: WebKit asks `create` for its view next, where the window
  // opens on the user's real press and counts among the open windows.
  if (verdict == NavigationVerdict::app_window && question == PolicyQuestion::new_window_action) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& dispatch = *static_cast<const Dispatch*>(data);
  // `script` is only a starting value: navigations and new windows overwrite it below, responses
  // and other questions keep it.
  PolicyFacts facts{question_of(type), dispatch.role, NavigationKind::script, {}};
  std::optional<NavigationRequest> request;
  if (facts.question == PolicyQuestion::navigation_action ||
      facts.question == PolicyQuestion::new_window_action) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    request = navigation_request(action, facts.question == PolicyQuestion::new_window_action);
    facts.kind = request->kind;
    // Recorded before any verdict, so the gesture is noted even when the navigation is then
    // refused.
    if (request->user_gesture && dispatch.page && dispatch.page->gestures) {
      dispatch.page->gestures->navigated_on_gesture(request->target, UserGestures::Clock::now());
    }
  } else if (facts.question == PolicyQuestion::response) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    facts.response = response_of(response);
    const char* uri =
        webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(response));
    request = NavigationRequest{NavigationKind::response,
                                NavigationFrame::top,
                                uri ? uri : "",
                                false,
                                referrer_of(webkit_response_policy_decision_get_request(response)),
                                dispatch.page && dispatch.page->native_load};
  }

  switch (policy_step(facts)) {
    case PolicyStep::engine:
      return FALSE;
    case PolicyStep::download:
      webkit_policy_decision_download(decision);
      return TRUE;
    case PolicyStep::navigation:
      // Without a sink nothing is decided here: a view under construction, or a test's.
      if (!*dispatch.sink) return FALSE;
      // The request is empty for a question of kind `other`, so policy_step must not name this
      // step for one. The sink may replace this very connection while it runs, as a held popup's
      // does, so only locals are used once it returns.
      return carry_out(decision, facts.question, (*dispatch.sink)(*request));
  }
  return FALSE;
}

}  // namespace

SignalConnection dispatch_policy(WebKitWebView* view, const NavigationSink& sink, ViewRole role,
                                 PageGuard* page) {
  auto owned = std::make_unique<Dispatch>(Dispatch{&sink, role, page});
  // The closure takes over the record and frees it once the handler is disconnected and no longer
  // running.
  const gulong id = g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(on_decide_policy), owned.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Dispatch>(static_cast<Dispatch*>(data)); },
      GConnectFlags(0));
  return SignalConnection(view, id);
}

}  // namespace shell::gtk
