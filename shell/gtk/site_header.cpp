/*
 * Builds a window's header bar and keeps it in step with a web view: site, lock icon, connection
 * words, page title and a notice of refused navigations. Load events and URI changes feed
 * committed_uri_, from which show_page() works out the site and its connection before show_title()
 * sets the page's and the window's titles. While provisional_ is set, the view's URI may name a
 * page that is not on screen yet, so URI changes are ignored. A notice put up by refused() stays
 * until the next page commits.
 */
#include "site_header.h"

#include "pinned_certificate.h"
#include "shell/rules/site_identity.h"

namespace shell::gtk {

namespace {

Ref<GtkLabel> new_label(const char* name, const char* css_class) {
  auto ref = Ref<GtkLabel>::share(GTK_LABEL(gtk_label_new("")));
  GtkLabel* label = ref.get();
  gtk_widget_set_name(GTK_WIDGET(label), name);
  if (css_class) gtk_widget_add_css_class(GTK_WIDGET(label), css_class);
  gtk_label_set_single_line_mode(label, TRUE);
  return ref;
}

}  // namespace

SiteHeader::SiteHeader(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {
  lock_ = Ref<GtkImage>::share(GTK_IMAGE(gtk_image_new()));
  site_ = new_label("site", "heading");
  // The start of a long host is what a look-alike changes least: cut its end.
  gtk_label_set_ellipsize(site_.get(), PANGO_ELLIPSIZE_END);
  gtk_label_set_selectable(site_.get(), FALSE);
  connection_ = new_label("connection", "caption");
  page_title_ = new_label("page-title", "caption");
  gtk_label_set_ellipsize(page_title_.get(), PANGO_ELLIPSIZE_END);
  gtk_widget_add_css_class(GTK_WIDGET(page_title_.get()), "dim-label");
  notice_ = new_label("notice", "caption");
  gtk_widget_add_css_class(GTK_WIDGET(notice_.get()), "error");
  // Hidden until refused() has something to say, so it takes no room in the bar.
  gtk_widget_set_visible(GTK_WIDGET(notice_.get()), FALSE);

  GtkWidget* where = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(where, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(where), GTK_WIDGET(lock_.get()));
  gtk_box_append(GTK_BOX(where), GTK_WIDGET(site_.get()));
  gtk_box_append(GTK_BOX(where), GTK_WIDGET(connection_.get()));
  GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(lines, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(lines), where);
  gtk_box_append(GTK_BOX(lines), GTK_WIDGET(page_title_.get()));
  gtk_box_append(GTK_BOX(lines), GTK_WIDGET(notice_.get()));
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title_widget(GTK_HEADER_BAR(bar), lines);
  gtk_window_set_titlebar(window, bar);

  connections_.push_back(connect(
      view, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        static_cast<SiteHeader*>(self)->load_changed(event);
      },
      this));
  // Outside a load, a new URI is the same document's (history.pushState, a fragment).
  connections_.push_back(connect(
      view, "notify::uri",
      +[](WebKitWebView*, GParamSpec*, gpointer self) {
        auto* header = static_cast<SiteHeader*>(self);
        // Following the URI now would put the name of the site being loaded over the content of
        // the old page.
        if (header->provisional_) return;
        header->take_uri();
        header->show_page();
      },
      this));
  connections_.push_back(connect(
      view, "notify::title",
      +[](WebKitWebView*, GParamSpec*, gpointer self) {
        static_cast<SiteHeader*>(self)->show_title();
      },
      this));

  // A view that is loading now may not have committed its page yet: the page it shows is its
  // first, empty one until it has.
  provisional_ = webkit_web_view_is_loading(view);
  if (provisional_) {
    // show_title() reads site_line_, so the window's title also says that the page is loading.
    site_line_ = "Loading";
    gtk_label_set_text(site_.get(), "Loading\u2026");
    // No icon: nothing is known yet about the connection.
    gtk_image_set_from_icon_name(lock_.get(), nullptr);
    show_title();
  } else {
    take_uri();
    show_page();
  }
}

void SiteHeader::take_uri() {
  const char* uri = webkit_web_view_get_uri(view_);
  // A null URI is kept as an empty string, which the end of a load takes to mean that no committed
  // page has been recorded.
  committed_uri_ = uri ? uri : "";
}

void SiteHeader::load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
    case WEBKIT_LOAD_REDIRECTED:
      // A redirect comes before the commit, so the old page is still the one on screen.
      provisional_ = true;
      break;
    case WEBKIT_LOAD_COMMITTED:
      provisional_ = false;
      // The notice was about a step away from the previous page, which has now been replaced.
      gtk_widget_set_visible(GTK_WIDGET(notice_.get()), FALSE);
      take_uri();
      show_page();
      break;
    case WEBKIT_LOAD_FINISHED:
      // Also the end of a load that failed or was refused before it committed: the old page
      // stays, whatever the view's URI says meanwhile.
      if (!provisional_) break;
      provisional_ = false;
      // Taken up while loading, this may never have seen its commit.
      if (committed_uri_.empty()) take_uri();
      // Draws from committed_uri_, not the view's current URI. This also replaces the "Loading"
      // text when no commit was seen.
      show_page();
      break;
  }
}

void SiteHeader::show_page() {
  PageFacts facts;
  facts.url = committed_uri_;
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors{};
  facts.certificate = webkit_web_view_get_tls_info(view_, &certificate, &errors) && certificate;
  facts.certificate_faults = errors != 0;
  // The pin is looked up only when WebKit found faults with the certificate; without faults this
  // stays false.
  facts.certificate_pinned =
      facts.certificate_faults && pinned_for(view_, certificate, committed_uri_.c_str());
  const SiteIdentity site = identify_site(facts);
  site_line_ = site.site;
  gtk_label_set_text(site_.get(), site.site.empty() ? "" : site.site.c_str());
  gtk_label_set_text(connection_.get(), std::string(connection_words(site.connection)).c_str());
  // Only secure gets the secure icon and only no_site goes without one. Every other value,
  // including one added later, gets the insecure icon.
  const char* icon = site.connection == Connection::secure    ? "channel-secure-symbolic"
                     : site.connection == Connection::no_site ? nullptr
                                                              : "channel-insecure-symbolic";
  gtk_image_set_from_icon_name(lock_.get(), icon);
  show_title();
}

void SiteHeader::show_title() {
  const char* title = webkit_web_view_get_title(view_);
  gtk_label_set_text(page_title_.get(), title ? title : "");
  // A null or empty title hides its line, so it leaves no gap under the site.
  gtk_widget_set_visible(GTK_WIDGET(page_title_.get()), title && *title);
  // This identity is made for the window title alone: it says secure whenever there is a site
  // line, whatever the real connection is. The lock and the connection words must keep using the
  // result of identify_site().
  const SiteIdentity shown{site_line_,
                           site_line_.empty() ? Connection::no_site : Connection::secure};
  gtk_window_set_title(window_, site_window_title(shown, title ? title : "").c_str());
}

// Changes only the notice, because the page on screen stays. A plain connection to the site
// example.org reads "Refused to go to example.org: plain http is not secure". Any other refusal
// names the site alone, or the whole URL where no site could be found.
void SiteHeader::refused(const std::string& url) {
  // Only the URL is known here: the navigation was refused, so there are no certificate facts to
  // pass.
  const SiteIdentity site = identify_site({url});
  const std::string words = site.connection == Connection::plain
                                ? "Refused to go to " + site.site + ": plain http is not secure"
                                : "Refused to go to " + (site.site.empty() ? url : site.site);
  gtk_label_set_text(notice_.get(), words.c_str());
  gtk_widget_set_visible(GTK_WIDGET(notice_.get()), TRUE);
}

}  // namespace shell::gtk
