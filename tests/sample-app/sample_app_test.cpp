// Checks the sample remote application the way other tests lean on it, over real https with
// libsoup, trusting only the generated certificate.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "sample_app_process.h"
#include "shell/glib/handles.h"

namespace {

using quillmoor::test::SampleApp;
using namespace std::chrono_literals;

// Owns one GObject reference and gives it up with g_object_unref.
template <typename T>
using ObjectPtr = shell::glib::Owned<T, g_object_unref>;

// A failed exchange fills only error and leaves status at 0. An HTTP status such as 404 still
// counts as an answer, so tests look at error to tell the two apart.
struct Response {
  guint status = 0;
  std::string body;
  std::vector<std::string> set_cookies;
  std::string error;  // empty when an answer came
};

// An https client on its own main context that trusts exactly the sample application's
// certificate. Several may be used from one thread: each makes its context the thread default
// whenever it starts or runs something, as libsoup picks the thread-default context at each
// step.
class Client {
  // GLib wants pushes and pops of the thread-default context paired in reverse order on the same
  // thread, which scoping ensures. A copy would pop twice, hence the deleted copy operations.
  class ContextScope {
   public:
    explicit ContextScope(GMainContext* context) : context_(context) {
      g_main_context_push_thread_default(context_);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    ~ContextScope() { g_main_context_pop_thread_default(context_); }

   private:
    GMainContext* context_;
  };

 public:
  // One request in flight; destroying it cancels the request.
  class Request {
   public:
    // Starts the request at once and hands `this` to libsoup as callback data, so the object must
    // stay at one address until done_cb has run. That is why it can't be copied and why
    // Client::start returns it through a unique_ptr.
    Request(Client& client, const std::string& method, const std::string& url,
            const std::string& cookie, const std::string& body)
        : client_(client),
          msg_(soup_message_new(method.c_str(), url.c_str())),
          cancel_(g_cancellable_new()) {
      // Connected before the send, because the signal is emitted during the TLS handshake. The
      // certificate pointer is borrowed from the client, which has to outlive the request.
      g_signal_connect(msg_.get(), "accept-certificate", G_CALLBACK(&Request::accept_cb),
                       client_.trusted_.get());
      SoupMessageHeaders* headers = soup_message_get_request_headers(msg_.get());
      if (!cookie.empty()) soup_message_headers_replace(headers, "Cookie", cookie.c_str());
      if (!body.empty()) {
        // g_bytes_new copies the text and the message takes its own reference to the bytes, so the
        // caller's string may go away while the request is in flight.
        shell::glib::BytesPtr bytes(g_bytes_new(body.data(), body.size()));
        soup_message_set_request_body_from_bytes(msg_.get(), "text/plain", bytes.get());
      }
      // The async operation reports back on the context that is the thread default at this point.
      // Without the scope done_cb would be tied to another context, one that wait() and spin()
      // don't run.
      const ContextScope scope(client_.context_.get());
      soup_session_send_and_read_async(client_.session_.get(), msg_.get(), G_PRIORITY_DEFAULT,
                                       cancel_.get(), &Request::done_cb, this);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    // Cancelling a finished request does nothing and the loop is skipped. One still in flight
    // completes through done_cb with an error, which sets done_ and ends the blocking loop.
    ~Request() {
      const ContextScope scope(client_.context_.get());
      cancel();
      // The callback points at this object: let it run before the object goes.
      while (!done_) g_main_context_iteration(client_.context_.get(), TRUE);
    }

    // Only asks for the cancellation: the request ends when the client's context runs next.
    void cancel() { g_cancellable_cancel(cancel_.get()); }

    // The response, once it came within the timeout.
    std::optional<Response> wait(std::chrono::milliseconds timeout) {
      const ContextScope scope(client_.context_.get());
      // A timeout leaves the request in flight, so wait() may be called again on the same object.
      // With 0 ms the loop is not entered and the call just reports whether done_ was already set.
      const auto deadline = std::chrono::steady_clock::now() + timeout;
      while (!done_ && std::chrono::steady_clock::now() < deadline) {
        // Does not block, since with no event to wake it a blocking iteration could sleep past the
        // deadline. The short sleep below keeps the loop from spinning at full speed.
        g_main_context_iteration(client_.context_.get(), FALSE);
        if (!done_) g_usleep(2000);
      }
      if (!done_) return std::nullopt;
      return response_;
    }

   private:
    // Called for a certificate that the usual TLS checks turned down. The reported flags are
    // ignored, and being identical to the trusted certificate is the whole test.
    static gboolean accept_cb(SoupMessage*, GTlsCertificate* peer, GTlsCertificateFlags,
                              gpointer trusted) {
      return g_tls_certificate_is_same(peer, G_TLS_CERTIFICATE(trusted));
    }

    // Runs from whichever call iterates the context: wait(), spin() or the destructor, possibly
    // while another request of the same client is being waited for. Both branches must reach the
    // line that sets done_, or the destructor would loop forever.
    static void done_cb(GObject* session, GAsyncResult* result, gpointer self) {
      auto* request = static_cast<Request*>(self);
      GError* raw = nullptr;
      shell::glib::BytesPtr bytes(
          soup_session_send_and_read_finish(SOUP_SESSION(session), result, &raw));
      shell::glib::ErrorPtr error(raw);
      Response& r = request->response_;
      if (error) {
        r.error = error->message;
      } else {
        r.status = soup_message_get_status(request->msg_.get());
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        // GLib may return null for empty bytes; the body then just stays empty.
        if (data) r.body.assign(data, size);
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter,
                                       soup_message_get_response_headers(request->msg_.get()));
        const char* name = nullptr;
        const char* value = nullptr;
        // Walks the headers one by one, so that several Set-Cookie headers stay separate entries
        // and tests can count them.
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
          if (g_ascii_strcasecmp(name, "Set-Cookie") == 0) r.set_cookies.emplace_back(value);
        }
      }
      request->done_ = true;
    }

    Client& client_;
    ObjectPtr<SoupMessage> msg_;
    ObjectPtr<GCancellable> cancel_;
    bool done_ = false;
    Response response_;
  };

  // An unreadable certificate is recorded as a test failure, but the constructor still runs to its
  // end, as ADD_FAILURE does not return.
  explicit Client(const std::string& cert_path) : context_(g_main_context_new()) {
    GError* raw = nullptr;
    trusted_.reset(g_tls_certificate_new_from_file(cert_path.c_str(), &raw));
    shell::glib::ErrorPtr error(raw);
    if (error) ADD_FAILURE() << "cannot read " << cert_path << ": " << error->message;
    const ContextScope scope(context_.get());
    // The null resolver keeps proxy settings of the machine out of the tests. The connection limit
    // is raised above libsoup's default of two per host, so that held pages and waiting polls
    // leave room for control requests.
    session_.reset(static_cast<SoupSession*>(g_object_new(
        SOUP_TYPE_SESSION, "proxy-resolver", nullptr, "max-conns-per-host", 16, nullptr)));
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() {
    const ContextScope scope(context_.get());
    // Released by hand, ahead of the members' own destruction, so that closing work queued on the
    // context can still be run by the loop below.
    session_.reset();
    // Let the session's closing sources run so nothing is left on the context.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
  }

  // The request refers back to this client and must be destroyed before it. Letting go of the
  // returned pointer cancels the request, so keep it for as long as the request should stay open.
  std::unique_ptr<Request> start(const std::string& method, const std::string& url,
                                 const std::string& cookie = {}, const std::string& body = {}) {
    return std::make_unique<Request>(*this, method, url, cookie, body);
  }

  Response fetch(const std::string& method, const std::string& url, const std::string& cookie = {},
                 const std::string& body = {}) {
    auto request = start(method, url, cookie, body);
    auto response = request->wait(10s);
    if (response) return *response;
    // The request that got no answer is cancelled as its pointer goes out of scope. The status of
    // 0 makes status checks fail as well.
    Response none;
    none.error = "no answer within 10 s";
    return none;
  }

  // Runs the context for a while, e.g. so that a request gets to the server.
  void spin(std::chrono::milliseconds duration) {
    // Drives every request started on this client, since they share the context, and always takes
    // the full duration.
    const ContextScope scope(context_.get());
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
      g_main_context_iteration(context_.get(), FALSE);
      g_usleep(2000);
    }
  }

 private:
  // Declared first so that it is destroyed last, after the certificate and the session that uses
  // it.
  shell::glib::Owned<GMainContext, g_main_context_unref> context_;
  ObjectPtr<GTlsCertificate> trusted_;
  ObjectPtr<SoupSession> session_;
};

// Connects with plain TCP: refusing must fail at connect(), not later.
int connect_errno(int port) {
  // Returns 0 when the connection was accepted, otherwise the errno of connect().
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  // Saved before close(), which may overwrite errno.
  const int err = rc == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

// GoogleTest builds a new fixture for each test, so a mode set or a script queued in one test does
// not reach the next.
class SampleAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = SampleApp::start();
    // A fatal failure in SetUp skips the test body, so the tests can use app_ without checking it
    // again.
    ASSERT_TRUE(app_) << "sample_app did not get ready";
  }

  // Waits for an event line while requests of this test are in flight, which need the client's
  // context to run to get anywhere.
  std::optional<std::string> wait_line(std::string_view prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Takes turns of 5 ms between reading events and running the client, because waiting on the
      // server alone would leave a request unsent. The line is looked for before the deadline is
      // checked, so even a zero timeout looks once.
      if (auto line = app_->wait_line(prefix, 5ms)) return line;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      client_.spin(5ms);
    }
  }

  std::string dump_lines() const {
    std::string out;
    for (const auto& line : app_->lines()) out += "  " + line + "\n";
    return out;
  }

  // Declared before client_, so the client closes its connections while the application object
  // still exists.
  std::optional<SampleApp> app_;
  Client client_{SampleApp::kCert};
};

TEST_F(SampleAppTest, AnswersItsPathsAndReportsEachRequest) {
  struct Case {
    std::string path;
    guint status;
    std::string marker;
  };
  // An empty marker is found at position 0 of whatever body comes, so the two 404 rows check only
  // the status.
  const Case cases[] = {
      {"/", 200, "<title>Sample remote application</title>"},
      {"/page2", 200, "id=\"home-link\""},
      {"/missing", 404, ""},
      {"/__control/unknown", 404, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = client_.fetch("GET", app_->url(c.path));
    ASSERT_EQ(response.error, "");
    EXPECT_EQ(response.status, c.status);
    EXPECT_NE(response.body.find(c.marker), std::string::npos);
  }
  // Control requests are the tests' own traffic and stay out of the request events.
  for (const auto& c : cases) {
    if (c.path.starts_with("/__control/")) continue;
    // The client sent no Cookie header, which the event shows as "-".
    EXPECT_TRUE(app_->wait_line("request GET " + c.path + " cookie=-", 1s)) << dump_lines();
  }
  EXPECT_FALSE(app_->wait_line("request GET /__control/", 200ms)) << dump_lines();
}

TEST_F(SampleAppTest, MainPageHasTheElementsTestsUse) {
  const auto response = client_.fetch("GET", app_->url("/"));
  ASSERT_EQ(response.status, 200u) << response.error;
  for (const char* needle :
       {"id=\"minimize\"", "id=\"close\"", "id=\"open-url\"", "id=\"status\"", "id=\"storage\"",
        "id=\"cookie\"",
        "<a id=\"blank-link\" href=\"https://example.org/new-window\" target=\"_blank\">",
        "https://example.org/opened-from-sample"}) {
    EXPECT_NE(response.body.find(needle), std::string::npos) << needle;
  }
}

TEST_F(SampleAppTest, FirstVisitGetsACrossSiteSessionCookie) {
  const auto response = client_.fetch("GET", app_->url("/"));
  ASSERT_EQ(response.status, 200u) << response.error;
  ASSERT_EQ(response.set_cookies.size(), 1u);
  // regex_match has to cover the whole header, so an extra or missing attribute fails. Max-Age is
  // one year in seconds, 365 * 86400 = 31536000. Browsers accept SameSite=None only together with
  // Secure.
  const std::regex expected(
      "sample_session=[0-9a-f]{32}; Path=/; Max-Age=31536000; Secure; SameSite=None");
  EXPECT_TRUE(std::regex_match(response.set_cookies[0], expected)) << response.set_cookies[0];
  EXPECT_NE(response.body.find("id=\"cookie\">absent<"), std::string::npos);

  // The session has no cookie jar, so this request again goes out without a cookie and counts as
  // another first visit.
  const auto again = client_.fetch("GET", app_->url("/"));
  ASSERT_EQ(again.set_cookies.size(), 1u);
  EXPECT_NE(again.set_cookies[0], response.set_cookies[0]) << "sessions must not repeat";
}

TEST_F(SampleAppTest, CookieHeaderDecidesWhetherTheSessionIsKnown) {
  struct Case {
    std::string cookie;
    bool known;
  };
  // The name must match exactly and the blank after a semicolon is optional. For "sample_session="
  // cookie_value() finds the cookie with an empty value, yet the page has to treat that as no
  // session.
  const Case cases[] = {
      {"sample_session=0a1b2c", true},
      {"theme=dark; sample_session=0a1b2c", true},
      {"theme=dark;sample_session=0a1b2c;x=1", true},
      {"sample_session=", false},
      {"sample_session_old=0a1b2c", false},
      {"theme=dark", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookie);
    const auto response = client_.fetch("GET", app_->url("/"), c.cookie);
    ASSERT_EQ(response.status, 200u) << response.error;
    // A known session must not be given a new cookie, while an unknown one must.
    EXPECT_EQ(response.set_cookies.empty(), c.known);
    EXPECT_NE(response.body.find(c.known ? "id=\"cookie\">present<" : "id=\"cookie\">absent<"),
              std::string::npos);
    EXPECT_TRUE(app_->wait_line("request GET / cookie=" + c.cookie, 1s)) << dump_lines();
  }
}

TEST_F(SampleAppTest, HoldKeepsPagesUnansweredUntilServe) {
  ASSERT_TRUE(app_->set_mode("hold"));
  // Started rather than fetched, because fetch() would sit out its 10 s on a page that is being
  // held.
  auto held = client_.start("GET", app_->url("/page2"));
  // It reached the server and is being held there, not lost on the way.
  ASSERT_TRUE(wait_line("request GET /page2 ", 5s)) << dump_lines();
  // The timeout does not end the request; the same one is released by "serve" further down.
  EXPECT_FALSE(held->wait(500ms));

  // The page's control traffic keeps flowing meanwhile.
  const auto log = client_.fetch("POST", app_->url("/__control/log"), {}, "while held");
  EXPECT_EQ(log.status, 204u) << log.error;
  EXPECT_TRUE(app_->wait_line("log while held", 1s)) << dump_lines();
  // Running the log request also ran this one's context, so an answer sent meanwhile would already
  // have been recorded. Looking without waiting is enough.
  EXPECT_FALSE(held->wait(0ms));

  ASSERT_TRUE(app_->set_mode("serve"));
  const auto released = held->wait(5s);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->status, 200u) << released->error;
  EXPECT_NE(released->body.find("Second page"), std::string::npos);
}

TEST_F(SampleAppTest, SlowDelaysPagesButNotControlRequests) {
  // Two connections ready beforehand, so that no TLS handshake is part of what is timed.
  {
    // Both are started before either is waited for, so that they overlap and the second can't
    // simply reuse the connection of the first.
    auto a = client_.start("GET", app_->url("/missing"));
    auto b = client_.start("GET", app_->url("/missing"));
    ASSERT_TRUE(a->wait(5s) && b->wait(5s));
  }
  ASSERT_TRUE(app_->set_mode("slow 1500"));
  // Taken before the page is requested, so the time measured at the end includes the whole delay.
  const auto started = std::chrono::steady_clock::now();
  auto page = client_.start("GET", app_->url("/"));
  // fetch() runs the shared context, which also sends the page request started above.
  const auto log = client_.fetch("POST", app_->url("/__control/log"), {}, "fast");
  EXPECT_EQ(log.status, 204u) << log.error;
  // Generous: the bound only has to tell "not delayed" from "delayed by 1.5 s".
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1200ms);
  const auto answered = page->wait(5s);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200u) << answered->error;
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms);
}

TEST_F(SampleAppTest, HeldPagesSwitchedToSlowAreStillDelayed) {
  ASSERT_TRUE(app_->set_mode("hold"));
  auto held = client_.start("GET", app_->url("/"));
  ASSERT_TRUE(wait_line("request GET / ", 5s)) << dump_lines();
  ASSERT_TRUE(app_->set_mode("slow 400"));
  const auto switched = std::chrono::steady_clock::now();
  const auto answered = held->wait(5s);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200u) << answered->error;
  // The server may start its 400 ms before set_mode() returns and the clock is read here, so the
  // bound leaves 50 ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - switched, 350ms);
}

TEST_F(SampleAppTest, RefuseClosesThePortAndServeReopensTheSamePort) {
  // Leaves a keep-alive connection open, which refusing must not leave usable.
  ASSERT_EQ(client_.fetch("GET", app_->url("/")).status, 200u);

  ASSERT_TRUE(app_->set_mode("refuse"));
  EXPECT_EQ(connect_errno(app_->port()), ECONNREFUSED);
  // Refusing covers control paths too, unlike "hold" and "slow", which let them through.
  for (const char* path : {"/", "/__control/next"}) {
    const auto refused = client_.fetch("GET", app_->url(path));
    EXPECT_NE(refused.error, "") << path << " was answered " << refused.status;
  }

  ASSERT_TRUE(app_->set_mode("serve"));
  EXPECT_EQ(connect_errno(app_->port()), 0);
  const auto back = client_.fetch("GET", app_->url("/"));
  EXPECT_EQ(back.status, 200u) << back.error;
}

TEST_F(SampleAppTest, BadCommandsAreReportedAndChangeNothing) {
  // The commands fail at different points: no mode, an unknown mode, a missing delay, a delay that
  // is no number, a run without id or script, and an unknown verb.
  for (const char* command : {"mode", "mode nap", "mode slow", "mode slow soon", "run", "jump"}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(app_->send(command));
    EXPECT_TRUE(app_->wait_line("error ", 2s)) << dump_lines();
  }
  EXPECT_EQ(client_.fetch("GET", app_->url("/")).status, 200u);
}

// The tests act as the page here: they poll for scripts and post results as it does.
class ControlTest : public SampleAppTest {
 protected:
  // The server leaves this unanswered until it has a script to hand out, so it is normal for the
  // returned request to stay open.
  std::unique_ptr<Client::Request> poll() {
    return client_.start("GET", app_->url("/__control/next"));
  }

  void post_result(const std::string& json) {
    const auto posted = client_.fetch("POST", app_->url("/__control/result"), {}, json);
    EXPECT_EQ(posted.status, 204u) << posted.error;
  }
};

TEST_F(ControlTest, ScriptReachesAWaitingPollAndItsResultIsPrinted) {
  auto next = poll();
  // Control requests leave no event line to wait for, so a fixed time is given for the poll to
  // reach the server before the script is sent.
  client_.spin(200ms);
  ASSERT_TRUE(app_->send("run 7 return document.title + \"!\""));
  const auto command = next->wait(5s);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->status, 200u) << command->error;
  EXPECT_EQ(command->body, R"({"id":"7","js":"return document.title + \"!\""})");

  struct Case {
    std::string posted;
    std::string printed;
  };
  // Object keys are printed in sorted order, so {"b":..,"a":..} comes back with "a" first. A
  // newline inside a value stays escaped, which keeps the event on one line, and a result without
  // a value is printed with null. Only id 7 was handed out by a run command; the other results are
  // printed all the same.
  const Case cases[] = {
      {R"({"id":"7","ok":true,"value":{"b":[1,2],"a":"x y"}})",
       R"(result 7 {"ok":true,"value":{"a":"x y","b":[1,2]}})"},
      {R"({"id":"8","ok":false,"value":"TypeError: x is not a function"})",
       R"(result 8 {"ok":false,"value":"TypeError: x is not a function"})"},
      {R"({"id":"9","ok":true,"value":"two\nlines"})",
       R"(result 9 {"ok":true,"value":"two\nlines"})"},
      {R"({"id":"10","ok":true})", R"(result 10 {"ok":true,"value":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    post_result(c.posted);
    // Compares the whole line, as a prefix would let trailing text pass.
    EXPECT_TRUE(app_->wait_line([&](std::string_view l) { return l == c.printed; }, 2s))
        << dump_lines();
  }
}

TEST_F(ControlTest, ScriptQueuedBeforeAnyPollWaitsForTheNextPoll) {
  ASSERT_TRUE(app_->send("run early return 1"));
  const auto command = client_.fetch("GET", app_->url("/__control/next"));
  EXPECT_EQ(command.status, 200u) << command.error;
  EXPECT_EQ(command.body, R"({"id":"early","js":"return 1"})");
}

TEST_F(ControlTest, EachScriptGoesToOnePollOldestFirst) {
  auto first = poll();
  // Lets the first poll arrive before the second is sent; otherwise their order at the server
  // would be open and the test could not say which one gets script "a".
  client_.spin(200ms);
  auto second = poll();
  client_.spin(200ms);

  ASSERT_TRUE(app_->send("run a return 'a'"));
  const auto got_a = first->wait(5s);
  ASSERT_TRUE(got_a);
  EXPECT_EQ(got_a->body, R"({"id":"a","js":"return 'a'"})");
  // Still open after this timeout, so the same poll can receive script "b" below.
  EXPECT_FALSE(second->wait(300ms)) << "one script went to two polls";

  ASSERT_TRUE(app_->send("run b return 'b'"));
  const auto got_b = second->wait(5s);
  ASSERT_TRUE(got_b);
  EXPECT_EQ(got_b->body, R"({"id":"b","js":"return 'b'"})");
}

TEST_F(ControlTest, PollOfAPageThatWentAwayIsPassedOver) {
  // A reloaded page drops its poll by closing the connection; the script must not be lost on it.
  Client gone_page{SampleApp::kCert};
  auto abandoned = gone_page.start("GET", app_->url("/__control/next"));
  gone_page.spin(200ms);
  abandoned->cancel();
  // cancel() takes effect only when the context runs, so this is what really closes the
  // connection. The live poll comes afterwards, which makes the abandoned one the older and first
  // in line.
  gone_page.spin(200ms);

  auto live = poll();
  client_.spin(200ms);
  ASSERT_TRUE(app_->send("run s return 's'"));
  const auto command = live->wait(5s);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->body, R"({"id":"s","js":"return 's'"})");
}

TEST_F(ControlTest, RefuseDropsWaitingRequestsButKeepsQueuedScripts) {
  ASSERT_TRUE(app_->set_mode("hold"));
  auto held = client_.start("GET", app_->url("/"));
  ASSERT_TRUE(wait_line("request GET / ", 5s)) << dump_lines();
  auto waiting_poll = poll();
  client_.spin(200ms);

  ASSERT_TRUE(app_->set_mode("refuse"));
  // Both must end with a transport error. An HTTP answer, whatever its status, would mean that the
  // server replied instead of dropping them.
  for (auto* request : {held.get(), waiting_poll.get()}) {
    SCOPED_TRACE(request == held.get() ? "held page" : "waiting poll");
    const auto dropped = request->wait(5s);
    ASSERT_TRUE(dropped);
    EXPECT_NE(dropped->error, "") << "answered " << dropped->status << "\n" << dump_lines();
  }
  // A script sent during the outage waits for the page to poll again.
  ASSERT_TRUE(app_->send("run later return 'later'"));

  ASSERT_TRUE(app_->set_mode("serve"));
  const auto command = client_.fetch("GET", app_->url("/__control/next"));
  EXPECT_EQ(command.body, R"({"id":"later","js":"return 'later'"})") << command.error << "\n"
                                                                     << dump_lines();
  EXPECT_EQ(client_.fetch("GET", app_->url("/")).status, 200u);
}

TEST_F(ControlTest, RunWaitsForThePagesResult) {
  // Stands in for the page from this thread while run() waits on another one.
  auto outcome =
      std::async(std::launch::async, [this] { return app_->run("return location.href\n+ '#'"); });
  // The poll and the script may reach the server in either order, since a queued script waits for
  // the next poll.
  auto next = poll();
  const auto command = next->wait(5s);
  ASSERT_TRUE(command);
  ASSERT_EQ(command->status, 200u) << command->error;
  // The id is picked by run(), so it is captured here and sent back with the result. The newline
  // in the script must arrive as a space, because a command is a single line.
  const std::regex shape(R"re(\{"id":"([^"]+)","js":"return location.href \+ '#'"\})re");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(command->body, match, shape)) << command->body;
  post_result(R"({"id":")" + match[1].str() + R"(","ok":true,"value":"done"})");
  EXPECT_EQ(outcome.get(), R"({"ok":true,"value":"done"})");
}

TEST(SampleAppProcess, ExitsWithZeroOnQuitAndOnEndOfInput) {
  // Both ways of ending must give exit status 0, so a test may just close the input instead of
  // sending "quit".
  for (const bool by_quit : {true, false}) {
    SCOPED_TRACE(by_quit ? "quit" : "end of input");
    auto app = SampleApp::start();
    ASSERT_TRUE(app);
    if (by_quit) {
      ASSERT_TRUE(app->send("quit"));
    } else {
      app->close_input();
    }
    EXPECT_EQ(app->wait_exit(5s), 0);
  }
}

TEST(SampleAppProcess, ListensOnTheRequestedPort) {
  auto picked = SampleApp::start();
  ASSERT_TRUE(picked);
  const int port = picked->port();
  // Refusing closes the listening port while the first server keeps running, so a port number
  // known to be usable becomes free for the second.
  ASSERT_TRUE(picked->set_mode("refuse"));
  // The port is free now; a second server can have it asked by number.
  const auto asked = SampleApp::start(SampleApp::kCert, SampleApp::kKey, port);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->port(), port);
}

TEST(SampleAppProcess, DoesNotStartWithoutAUsableCertificate) {
  EXPECT_FALSE(SampleApp::start("/nonexistent/cert.pem", SampleApp::kKey, 0, 5s));
}

}  // namespace
