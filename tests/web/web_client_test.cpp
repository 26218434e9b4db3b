// The web client against real TLS on the loopback interface: a CA and server certificates are
// made when the suite starts, and cpp-httplib serves a few fixed routes with them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_https.h"
#include "platform/core/log.h"
#include "platform/web/redact_url.h"
#include "platform/web/web_client.h"

using engine::WebClient;
using engine::WebRequest;

namespace {

// Pumps the client the way the frame loop does, until the request is done.
bool pumpUntilDone(WebClient& client, const WebRequest& request, std::chrono::seconds limit = std::chrono::seconds(20)) {
  // A request that does not finish makes the function return false after the limit, so the test
  // fails instead of hanging. The steady clock keeps changes to the system time out of it.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!request.done() && std::chrono::steady_clock::now() < deadline) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return request.done();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

using Pki = webtest::TestPki;

// The certificates and the HTTPS server are made once and shared by the suite, while googletest
// builds a new fixture, and so a new client_, for each test. Modes, limits and queued replies set
// on client_ therefore end with the test that set them; changes to server_ do not.
class WebClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Done before the server thread and the first client exist, so no other thread here reads the
    // environment during the change.
    webtest::clearProxyEnvironment();
    pki_ = new Pki();
    server_ = new webtest::LoopbackHttps(pki_->good);
  }
  static void TearDownTestSuite() {
    // Taken down in the reverse order of creation: the server was built from certificate files
    // that pki_ keeps in its temporary directory.
    delete server_;
    delete pki_;
    server_ = nullptr;
    pki_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test runs against a server that is not
    // there.
    ASSERT_TRUE(server_->running()) << "the loopback HTTPS server did not start";
    engine::Log::setStderrEnabled(false);
    engine::Log::clearCaptured();
    client_.setCaFile(pki_->ca.certFile);
  }
  void TearDown() override { engine::Log::setStderrEnabled(true); }

  // Uses EXPECT because ASSERT needs a function that returns void. After a timeout the caller
  // still gets the request, unfinished, and its own checks run on it.
  std::shared_ptr<WebRequest> fetch(const std::string& url) {
    auto request = client_.get(url);
    EXPECT_TRUE(pumpUntilDone(client_, *request)) << url;
    return request;
  }

  static bool logMentions(const std::string& fragment) { return engine::Log::contains(fragment); }

  static Pki* pki_;
  static webtest::LoopbackHttps* server_;
  WebClient client_;
};

Pki* WebClientTest::pki_ = nullptr;
webtest::LoopbackHttps* WebClientTest::server_ = nullptr;

TEST_F(WebClientTest, FetchesBodyAndStatusOverVerifiedTls) {
  // The good certificate lists the address as an IP entry and localhost as a DNS entry; the two
  // rounds cover both kinds of name match.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    auto r = fetch(server_->url(host, "/hello"));
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->text(), "hello");
    EXPECT_EQ(r->error(), "");
  }
  EXPECT_EQ(client_.inFlight(), 0u);
}

TEST_F(WebClientTest, RefusesServersItCannotVerify) {
  // Each server has one fault: foreign carries the right names but comes from the other CA,
  // wrongName comes from the trusted CA but names another host. A refusal can then be put down to
  // that one check.
  webtest::LoopbackHttps foreign(pki_->foreign);
  webtest::LoopbackHttps wrongName(pki_->wrongName);
  ASSERT_TRUE(foreign.running() && wrongName.running());
  struct Case {
    const char* what;
    std::string url;
    std::string caFile;
  } cases[] = {
      {"signed by another CA", foreign.url("127.0.0.1", "/hello"), pki_->ca.certFile},
      {"certificate for another host name", wrongName.url("127.0.0.1", "/hello"), pki_->ca.certFile},
      {"test CA not trusted by the system bundle", server_->url("127.0.0.1", "/hello"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    client_.setCaFile(c.caFile);
    auto r = fetch(c.url);
    EXPECT_FALSE(r->succeeded());
    // Status 0 and an empty text show that no HTTP answer was taken from the server, not even the
    // "hello" it would have sent.
    EXPECT_EQ(r->status(), 0);
    EXPECT_EQ(r->text(), "");
    // The wording comes from the TLS layer and varies, so either word is accepted.
    EXPECT_TRUE(contains(lower(r->error()), "certificate") || contains(r->error(), "SSL")) << r->error();
    EXPECT_TRUE(logMentions("failed: " + r->error()));
  }
}

TEST_F(WebClientTest, TransportFailuresEndTheRequestWithAClearError) {
  webtest::RefusingPort closed;
  // Well below the three seconds that /slow waits, so the client's limit is reached first. This
  // relies on no test calling release() on the shared server_, which would make /slow answer at
  // once for the rest of the suite.
  client_.setTotalTimeoutSeconds(0.3);
  struct Case {
    const char* what;
    std::string url;
    const char* errorPart;  // lower case
  } cases[] = {
      {"connection refused", "https://127.0.0.1:" + std::to_string(closed.port()) + "/hello", "connect"},
      {"server slower than the total timeout", server_->url("127.0.0.1", "/slow"), "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = fetch(c.url);
    EXPECT_FALSE(r->succeeded());
    // No answer arrived in either case, so there is no status to report, unlike an HTTP error
    // status, which is kept.
    EXPECT_EQ(r->status(), 0);
    EXPECT_TRUE(contains(lower(r->error()), c.errorPart)) << r->error();
  }
}

TEST_F(WebClientTest, HttpErrorStatusFailsButKeepsStatusAndBody) {
  auto r = fetch(server_->url("127.0.0.1", "/status/500"));
  EXPECT_TRUE(r->done());
  EXPECT_FALSE(r->succeeded());
  // The server did answer, so the caller can still read what it said although the request counts
  // as failed.
  EXPECT_EQ(r->status(), 500);
  EXPECT_EQ(r->text(), "boom");
  EXPECT_EQ(r->error(), "HTTP status 500");
}

TEST_F(WebClientTest, BodyCapOfOneMebibyteHoldsHoweverTheBodyIsSent) {
  const size_t cap = WebClient::kDefaultMaxBodyBytes;
  ASSERT_EQ(cap, 1024u * 1024u);
  // The routes reach the limit in different ways: /bytes/ announces its length, /chunked/ gives
  // none and has to be counted as it arrives, and /gzip/ is one repeated letter, which can be tiny
  // on the wire and passes the limit only once unpacked.
  for (const char* route : {"/bytes/", "/chunked/", "/gzip/"}) {
    // The limit is inclusive: 1048576 bytes pass and 1048577 fail.
    for (size_t size : {cap, cap + 1}) {
      SCOPED_TRACE(std::string(route) + std::to_string(size));
      auto r = fetch(server_->url("127.0.0.1", route + std::to_string(size)));
      if (size <= cap) {
        EXPECT_TRUE(r->succeeded()) << r->error();
        EXPECT_EQ(r->text().size(), size);
      } else {
        EXPECT_FALSE(r->succeeded());
        EXPECT_TRUE(contains(r->error(), "too large")) << r->error();
        // The part received before the limit was passed is dropped, not handed over as a short
        // body.
        EXPECT_EQ(r->text(), "");
      }
    }
  }
  // One byte over a limit of 100. The message quotes the limit, not the size of the body.
  client_.setMaxBodyBytes(100);
  auto r = fetch(server_->url("127.0.0.1", "/bytes/101"));
  EXPECT_EQ(r->error(), "response body too large (more than 100 bytes)");
}

TEST_F(WebClientTest, ASlowTransferHoldsUpNoOtherAndEndsCancelledWithTheClient) {
  // Declared outside the block so that the request outlives its client and can be examined after
  // the client is destroyed.
  std::shared_ptr<WebRequest> slow;
  {
    // A client of its own instead of client_, because its destruction is part of what is tested.
    WebClient client;
    client.setCaFile(pki_->ca.certFile);
    slow = client.get(server_->url("127.0.0.1", "/slow"));
    auto quick = client.get(server_->url("127.0.0.1", "/hello"));
    // /slow was asked for first and is still waiting, so this succeeds only if the transfers run
    // side by side. Waiting on quick alone also leaves slow unfinished for the checks below.
    ASSERT_TRUE(pumpUntilDone(client, *quick));
    EXPECT_TRUE(quick->succeeded()) << quick->error();
    EXPECT_FALSE(slow->done());
    EXPECT_EQ(client.inFlight(), 1u);
  }
  // Nothing pumps after the block, so the client's destructor itself must have finished the
  // request. Code that holds a request therefore does not wait forever on a client that is gone.
  EXPECT_TRUE(slow->done());
  EXPECT_FALSE(slow->succeeded());
  EXPECT_EQ(slow->error(), "request cancelled");
}

TEST_F(WebClientTest, BadOrUnconfiguredUrlsFailAtOnceWithALoggedError) {
  struct Case {
    const char* url;
    const char* errorPart;
  } cases[] = {
      {"https:///getIp", "no host"},
      {"https://:443/api/time/getapi.php?id=7&key=k", "no host"},
      {"ftp://127.0.0.1/file", "unsupported scheme"},
      {"getIp", "not a valid URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case, so the count of exactly one line below belongs to this URL alone.
    engine::Log::clearCaptured();
    // Calls get() directly instead of fetch(): without a pump, done() holds only if the URL was
    // refused inside the call.
    auto r = client_.get(c.url);
    EXPECT_TRUE(r->done());
    EXPECT_FALSE(r->succeeded());
    EXPECT_TRUE(contains(r->error(), c.errorPart)) << r->error();
    auto lines = engine::Log::captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  }
  EXPECT_EQ(client_.inFlight(), 0u);
}

TEST_F(WebClientTest, CannedModeAnswersFromQueuedRepliesByPath) {
  client_.setMode(engine::WebMode::Canned);
  // A reply holds status, body and error text, in that order. Replies for one path are used up in
  // the order they were queued, so the two for /getIp go to the first two requests.
  client_.queueCannedReply("/getIp", {200, R"({"code":0})", ""});
  client_.queueCannedReply("/getIp", {0, "", "connection reset"});
  client_.queueCannedReply("/api/time/getapi.php", {503, "busy", ""});

  // The host is not looked at and the query is not part of the path.
  auto first = client_.get("https:///getIp");
  auto second = client_.get("https://region.example/getIp");
  auto third = client_.get("https://region.example/getIp");
  auto time = client_.get("https://time.example/api/time/getapi.php?id=1&key=2&type=1");
  // No pump has run: canned requests are complete when get() returns.
  for (auto* r : {&first, &second, &third, &time}) EXPECT_TRUE((*r)->done());

  EXPECT_TRUE(first->succeeded());
  EXPECT_EQ(first->status(), 200);
  EXPECT_EQ(first->text(), R"({"code":0})");
  EXPECT_EQ(second->error(), "connection reset");
  EXPECT_EQ(second->status(), 0);
  // An empty queue is an error that names the path; the last reply is not repeated.
  EXPECT_EQ(third->error(), "no canned reply for /getIp");
  // The queued reply had no error text, so the 503 alone makes it a failure, as with a live
  // server.
  EXPECT_FALSE(time->succeeded());
  EXPECT_EQ(time->status(), 503);
  EXPECT_EQ(time->text(), "busy");
  EXPECT_EQ(client_.inFlight(), 0u);
}

TEST_F(WebClientTest, OfflineModeFailsEveryRequestAtOnce) {
  client_.setMode(engine::WebMode::Offline);
  // Both this reply and the running server could answer /hello, so the failure shows that the mode
  // overrides both.
  client_.queueCannedReply("/hello", {200, "not used", ""});
  auto r = client_.get(server_->url("127.0.0.1", "/hello"));
  EXPECT_TRUE(r->done());
  EXPECT_FALSE(r->succeeded());
  EXPECT_TRUE(contains(r->error(), "offline")) << r->error();
  EXPECT_EQ(client_.inFlight(), 0u);
}

TEST_F(WebClientTest, ModeNamesRoundTrip) {
  for (auto m : {engine::WebMode::Live, engine::WebMode::Canned, engine::WebMode::Offline})
    EXPECT_EQ(engine::parseWebMode(engine::webModeName(m)), m);
  // An unknown name gives an empty optional, so the caller must decide what to do with a misspelt
  // mode.
  EXPECT_FALSE(engine::parseWebMode("online").has_value());
}

TEST_F(WebClientTest, SecretsNeverReachLogsRequestListsOrErrors) {
  webtest::RefusingPort closed;
  // Each hidden value contains the word SECRET, so one search of the log further down catches a
  // leak of any of them.
  const std::string query = "?id=ID-SECRET-1&key=KEY-SECRET-2&type=1";
  const std::string okUrl = server_->url("127.0.0.1", "/hello" + query);
  const std::string refusedUrl = "https://127.0.0.1:" + std::to_string(closed.port()) + "/getIp" + query;

  auto ok = fetch(okUrl);
  auto refused = fetch(refusedUrl);
  client_.setMode(engine::WebMode::Canned);
  // Puts a secret inside the error text itself, and the request below carries a different one in
  // its URL, so the two are seen to be hidden separately.
  client_.queueCannedReply("/api", {0, "", "gave up on https://h/api?token=TOKEN-SECRET-3&type=1"});
  auto canned = client_.get("https://h/api?appkey=APPKEY-SECRET-4");

  EXPECT_TRUE(ok->succeeded()) << ok->error();
  EXPECT_FALSE(refused->succeeded());
  // url() gives the redacted form, not the address that was used; it cannot be used to repeat the
  // request.
  EXPECT_EQ(ok->url(), server_->url("127.0.0.1", "/hello?id=***&key=***&type=1"));
  EXPECT_EQ(canned->error(), "gave up on https://h/api?token=***&type=1");

  auto records = client_.requestsSince();
  // Live and canned requests share one list, in the order they were made. The ASSERT guards the
  // indexing below.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].method, "GET");
  EXPECT_EQ(records[0].url, ok->url());
  EXPECT_EQ(records[1].url, "https://127.0.0.1:" + std::to_string(closed.port()) + "/getIp?id=***&key=***&type=1");
  EXPECT_EQ(records[2].url, "https://h/api?appkey=***");
  // Reading the list moves its start forward, so a second call with no request in between returns
  // nothing.
  EXPECT_TRUE(client_.requestsSince().empty());

  auto lines = engine::Log::captured();
  // Without this, the loop below would pass on an empty log.
  EXPECT_GE(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_FALSE(contains(line.text, "SECRET")) << line.text;
  EXPECT_TRUE(logMentions("/getIp?id=***&key=***&type=1 failed: "));
}

TEST_F(WebClientTest, RedirectsAreFollowedToHttpsOnlyAndTheLogNamesWhereTheAnswerCameFrom) {
  webtest::LoopbackHttp plain;
  ASSERT_TRUE(plain.running());
  const std::string secretQuery = "?id=ID-SECRET-5&key=KEY-SECRET-6&type=1";
  auto redirectTo = [&](const std::string& target) {
    // Left unencoded, the target's own '&' would end the "to" parameter, and key and type would
    // become parameters of /redirect. Encoding also turns '=' into %3D, so "=ID-SECRET" in a log
    // line can come only from the plain form.
    return server_->url("127.0.0.1", "/redirect?to=" + webtest::percentEncode(target));
  };

  auto toPlain = fetch(redirectTo(plain.url("/getTime" + secretQuery)));
  EXPECT_FALSE(toPlain->succeeded());
  EXPECT_EQ(toPlain->text(), "") << "no answer from the plain server is taken";
  // Stronger than the empty text above: the plain server was not contacted at all. googletest
  // evaluates the message only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(plain.targets().empty()) << "the query crossed in clear text: " << plain.targets().front();
  EXPECT_TRUE(contains(toPlain->error(), "redirected to " + plain.url("/getTime?id=***&key=***&type=1"))) << toPlain->error();
  EXPECT_TRUE(contains(toPlain->error(), "not https")) << toPlain->error();

  auto toTls = fetch(redirectTo(server_->url("127.0.0.1", "/hello" + secretQuery)));
  EXPECT_TRUE(toTls->succeeded()) << toTls->error();
  EXPECT_EQ(toTls->text(), "hello");
  // The 5 bytes are "hello", and the address is the one reached after the redirect, not /redirect.
  EXPECT_TRUE(logMentions("answered 200 (5 bytes, from " + server_->url("127.0.0.1", "/hello?id=***&key=***&type=1") + ")"));

  // The test's own redirect addresses carry the secrets percent-encoded; no line shows them plain.
  for (const auto& line : engine::Log::captured())
    EXPECT_FALSE(contains(line.text, "=ID-SECRET") || contains(line.text, "=KEY-SECRET")) << line.text;
}

TEST(RedactUrl, HidesSecretQueryValuesOnly) {
  // Names match in either case and keep their spelling. They match as whole words or as a part
  // after an underscore: user_id is hidden, while width and valid, which merely contain "id", are
  // not. A key without a value stays as it is, a fragment survives, and a user and password before
  // the host shrink to one ***.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"https://h/api/time/getapi.php?id=10001&key=abcDEF&type=1", "https://h/api/time/getapi.php?id=***&key=***&type=1"},
      {"https://h/x?Token=t&APPKEY=k&Sign=s&PassWord=p&secret=x&AppId=9",
       "https://h/x?Token=***&APPKEY=***&Sign=***&PassWord=***&secret=***&AppId=***"},
      {"https://h/x?api_key=a&access_token=b&client_secret=c&user_id=d",
       "https://h/x?api_key=***&access_token=***&client_secret=***&user_id=***"},
      {"https://h/x?type=1&width=3&valid=yes&city=x", "https://h/x?type=1&width=3&valid=yes&city=x"},
      {"https://h/x?key=abc#part", "https://h/x?key=***#part"},
      {"https://h/x?key=&type=1", "https://h/x?key=&type=1"},
      {"https://h/x?key&id=5", "https://h/x?key&id=***"},
      {"https://h/x?key=a&key=b", "https://h/x?key=***&key=***"},
      {"https://h/getIp", "https://h/getIp"},
      {"https://user:pw@h:8443/x?id=1", "https://***@h:8443/x?id=***"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::redactUrl(c.in), c.out) << c.in;
}

TEST(RedactUrl, FindsUrlsQuotedInsideLongerTexts) {
  // The closing quote ends the first URL and a space ends the second, so the words around them
  // come through unchanged.
  EXPECT_EQ(engine::redactText("URL 'https://h/x?id=7&key=k' rejected; retry https://a:b@h/y?token=t later"),
            "URL 'https://h/x?id=***&key=***' rejected; retry https://***@h/y?token=*** later");
  EXPECT_EQ(engine::redactText("nothing to hide here: a=1&b=2"), "nothing to hide here: a=1&b=2");
}

}  // namespace
