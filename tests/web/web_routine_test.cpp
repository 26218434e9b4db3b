// Web requests awaited by routines while the engine runs its frames: the client is an engine
// system pumped in the late step, and a waiting routine resumes in the frame after the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_https.h"
#include "platform/core/engine.h"
#include "platform/web/web_client.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Fetcher : public Behaviour {
  SPOTON_COMPONENT(Fetcher, Behaviour)
 public:
  // Assigned before the co_await, so the test can poll done() on it while the routine is still
  // suspended.
  std::shared_ptr<WebRequest> request;
  std::string outcome;
  uint64_t resumedFrame = 0;

  // Awaits the shared pointer, as game routines do.
  Routine fetch(std::string url) {
    request = Engine::current().system<WebClient>().get(std::move(url));
    co_await request;
    finish();
  }
  // Awaits the request object itself.
  Routine fetchByReference(std::string url) {
    // The local pointer lives in the coroutine frame and shares ownership, so the object behind *r
    // outlives the suspension even if the request field is reassigned.
    auto r = Engine::current().system<WebClient>().get(std::move(url));
    request = r;
    co_await *r;
    finish();
  }

 private:
  void finish() {
    // Both branches add a prefix, so an empty outcome can only mean that the routine has not
    // resumed yet.
    outcome = request->succeeded() ? "ok: " + request->text() : "error: " + request->error();
    resumedFrame = Time::frameCount();
  }
};
void Fetcher::reflect(Reflector<Fetcher>&) {}

class WebRoutineTest : public testing_support::EngineTest {
 protected:
  static void SetUpTestSuite() {
    // Runs before any request is made, so proxy settings in the environment do not affect the
    // loopback traffic.
    webtest::clearProxyEnvironment();
    pki_ = new webtest::TestPki();
    server_ = new webtest::LoopbackHttps(pki_->good);
  }
  static void TearDownTestSuite() {
    // The server was built from pki_->good, so it goes first, in the reverse of the setup order.
    delete server_;
    delete pki_;
  }

  Fetcher& fetcher() { return GameObject::create("fetcher").addComponent<Fetcher>(); }

  static webtest::TestPki* pki_;
  static webtest::LoopbackHttps* server_;
};

webtest::TestPki* WebRoutineTest::pki_ = nullptr;
webtest::LoopbackHttps* WebRoutineTest::server_ = nullptr;

TEST_F(WebRoutineTest, ALiveAnswerResumesTheRoutineInTheFollowingFrame) {
  ASSERT_TRUE(server_->running());
  world::system<WebClient>().setCaFile(pki_->ca.certFile);
  for (bool byReference : {false, true}) {
    SCOPED_TRACE(byReference ? "co_await *request" : "co_await request");
    // A new component for each pass starts with an empty outcome; reusing one would carry "ok:
    // hello" into the second pass and break the empty check below.
    Fetcher& f = fetcher();
    std::string url = server_->url("127.0.0.1", "/hello");
    f.startRoutine(byReference ? f.fetchByReference(url) : f.fetch(url));
    ASSERT_TRUE(f.request);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each turn runs one engine frame, then sleeps so that real network time can pass. The
    // deadline turns a stalled transfer into a failed assertion instead of a hang.
    while (!f.request->done() && std::chrono::steady_clock::now() < deadline) {
      steps(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(f.request->done()) << "the engine's frames should pump the transfer";
    // Read before another step, so it is the frame in which done() was first seen true. If that is
    // frame 57, outcome is still empty here and resumedFrame must be 58.
    uint64_t answeredFrame = Time::frameCount();
    EXPECT_EQ(f.outcome, "") << "the answer arrives after this frame's routines ran";
    steps(1);
    EXPECT_EQ(f.outcome, "ok: hello");
    EXPECT_EQ(f.resumedFrame, answeredFrame + 1);
  }
}

TEST_F(WebRoutineTest, ImmediateFailuresAndCannedRepliesResumeOnTheNextFrame) {
  auto& web = world::system<WebClient>();
  web.setMode(WebMode::Canned);
  // Replies are matched by URL path: this one serves region.example/getIp, while the time.example
  // request finds none and fails with its own path in the error.
  web.queueCannedReply("/getIp", {200, R"({"data":{}})", ""});
  Fetcher& answered = fetcher();
  Fetcher& unanswered = fetcher();
  answered.startRoutine(answered.fetch("https://region.example/getIp"));
  unanswered.startRoutine(unanswered.fetch("https://time.example/api/time/getapi.php"));
  EXPECT_EQ(answered.outcome, "") << "a routine never resumes inside get()";
  steps(1);
  EXPECT_EQ(answered.outcome, R"(ok: {"data":{}})");
  EXPECT_EQ(unanswered.outcome, "error: no canned reply for /api/time/getapi.php");
}

}  // namespace
