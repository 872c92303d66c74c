/*
 * Drives the browser component end to end over loopback HTTP and a WebSocket, with a test client
 * standing in for the page. The fixture creates the component, loads its root and splits the page
 * address into port and token, which the tests need for plain requests and for the page socket.
 * What the client sends reaches the listeners only while a test pumps the message loop, so tests
 * pump until the recorded state matches. Scripts travel the other way as text frames made of a
 * number, a newline and the script. The fixture's recorders are the state shared between component
 * and tests.
 */
#include "BridgeClient.h"
#include "LoopbackServer.h"

#include "browser/WebBrowserComponent.h"
#include "foundation/host/ReaperApi.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <tuple>

using namespace bridge_client;
using ferrulo::browser::LoopbackServer;
using namespace std::chrono_literals;
using test_support::pumpFor;
using test_support::pumpUntil;

namespace
{
// The call to page() is a marker: its position in the served text is compared with that of the
// injected bootstrap.
const std::string testPage = "<!doctype html><html><head><title>t</title>"
                             "<script>page()</script></head><body></body></html>";
// The explicit length of 10 keeps the two zero bytes; built from the bare literal, the string
// would end before them. With "rest" the body is 14 bytes long.
const std::string logoBytes = std::string("\x89PNG\r\n\x1a\n\0\0", 10) + "rest";

// Copies by pointer and size, so zero bytes inside the text survive.
std::vector<std::byte> bytesOf(const std::string& text)
{
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}
} // namespace

class BridgeTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so tests can rely on a browser, a
    // port and a token.
    void SetUp() override
    {
        browser = std::make_unique<juce::WebBrowserComponent>(makeOptions());
        browser->goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
        const auto address = browser->getPageAddress();
        ASSERT_TRUE(address.startsWith("http://127.0.0.1:"));
        std::tie(port, token) = portAndToken(address);
        ASSERT_EQ(token.size(), 32u);
        // Rebuilding the address from its parts shows that it holds nothing else and ends in a
        // slash, on which page() and connectPage() rely when they build targets.
        ASSERT_EQ(address, "http://127.0.0.1:" + juce::String(port) + "/" + token + "/");
    }

    // The callbacks capture the fixture, so they write straight into its members. PING is
    // registered twice to show that both listeners are called, in registration order, and "later"
    // only stores its completion, so a test decides when, or whether, the call is answered.
    juce::WebBrowserComponent::Options makeOptions()
    {
        // Builds a listener that labels its entries: PING with {"i": 1} adds "first {"i": 1}" and
        // then "second {"i": 1}". The tag is kept as a pointer, which is enough for string
        // literals.
        auto record = [this](const char* tag)
        {
            return [this, tag](juce::var payload)
            {
                events.push_back(juce::String(tag) + " " + juce::JSON::toString(payload, true));
                // Stored beside the event and checked by a test later, so the listener itself
                // asserts nothing.
                onMessageThread.push_back(juce::MessageManager::existsAndIsCurrentThread());
            };
        };
        return juce::WebBrowserComponent::Options{}
            .withBackend(juce::WebBrowserComponent::Options::Backend::webview2)
            .withNativeIntegrationEnabled()
            .withResourceProvider([this](const juce::String& path) { return provide(path); })
            .withEventListener("PING", record("first"))
            .withEventListener("PING", record("second"))
            .withEventListener("OTHER", record("other"))
            .withNativeFunction("add",
                                [](const juce::Array<juce::var>& args, auto completion)
                                {
                                    double sum = 0;
                                    for (const auto& a : args)
                                        sum += (double)a;
                                    completion(sum);
                                })
            .withNativeFunction("later", [this](const juce::Array<juce::var>&, auto completion)
                                { savedCompletion = completion; });
    }

    // Answers while the test thread is blocked in get(), hence the lock around the path list. The
    // path is recorded before the answer is chosen, so a path that ends in a 404 is listed as
    // well.
    std::optional<juce::WebBrowserComponent::Resource> provide(const juce::String& path)
    {
        {
            std::lock_guard lock(pathsLock);
            requestedPaths.push_back(path);
        }
        // Matches by prefix because the query arrives as part of the path, as in "/logo.png?v=1".
        if (path.startsWith("/logo.png"))
            return juce::WebBrowserComponent::Resource{bytesOf(logoBytes), "image/png"};
        if (path == "/missing")
            return std::nullopt;
        return juce::WebBrowserComponent::Resource{bytesOf(testPage), "text/html"};
    }

    // The argument has no leading slash: page("missing") asks for "/", the token, then "/missing".
    Request page(const std::string& rest = "") const { return {"/" + token + "/" + rest}; }

    // Sends the page's own origin, because the same target without an origin is refused with 403.
    // The call blocks while another page holds the socket, so a test that needs to go on meanwhile
    // runs it through std::async.
    std::unique_ptr<Socket> connectPage()
    {
        return connect(port, {"/" + token + "/__bridge__", {}, ownOrigin(port)});
    }

    std::unique_ptr<juce::WebBrowserComponent> browser;
    unsigned short port = 0;
    std::string token;
    // Filled by listeners on the message thread, which is the thread the tests pump, so no lock is
    // needed.
    std::vector<juce::String> events;
    // Holds one flag for each entry of events, in the same order.
    std::vector<bool> onMessageThread;
    // Empty until the page invokes "later"; tests pump until it is set to learn that the call has
    // arrived.
    std::function<void(juce::var)> savedCompletion;
    // Guards requestedPaths only.
    std::mutex pathsLock;
    std::vector<juce::String> requestedPaths;
};

TEST_F(BridgeTest, ServesTheProviderAnswersWithTheBootstrapFirstInTheHead)
{
    const auto root = get(port, page());
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.contentType, "text/html");
    // The search text joins the head tag and the script tag, so a match means that nothing stands
    // between them.
    const auto bootstrapAt = root.body.find("<head><script>(function () {");
    const auto pageScriptAt = root.body.find("<script>page()");
    EXPECT_NE(bootstrapAt, std::string::npos);
    EXPECT_LT(bootstrapAt, pageScriptAt);
    EXPECT_NE(root.body.find("__juce__functions: [\"add\", \"later\"]"), std::string::npos);

    const auto logo = get(port, page("logo.png?v=1"));
    EXPECT_EQ(logo.status, 200);
    EXPECT_EQ(logo.contentType, "image/png");
    // Compares the whole length, including the zero bytes, so a body cut at the first zero would
    // fail.
    EXPECT_EQ(logo.body, logoBytes);

    EXPECT_EQ(get(port, page("missing")).status, 404);
    // HEAD gives the same status without a body, yet the provider is still asked, which accounts
    // for the second "/" in the list below.
    const auto head = get(port, {"/" + token + "/", {}, {}, http::verb::head});
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());

    std::lock_guard lock(pathsLock);
    // The provider sees paths without the token but with their query.
    EXPECT_EQ(requestedPaths, (std::vector<juce::String>{"/", "/logo.png?v=1", "/missing", "/"}));
}

TEST_F(BridgeTest, RefusesRequestsWithoutTheTokenOrFromElsewhere)
{
    // The first three rows lack the right token, the third having one of the right length. The
    // next three carry it but name another host or origin; even "localhost" with the right port is
    // refused. The last row is right except for its method, hence 405 instead of 403.
    const std::pair<Request, int> cases[] = {
        {{"/"}, 403},
        {{"/index.html"}, 403},
        {{"/" + std::string(32, 'f') + "/"}, 403},
        {{"/" + token + "/", "localhost:" + std::to_string(port)}, 403},
        {{"/" + token + "/", "attacker.example"}, 403},
        {{"/" + token + "/", {}, "http://attacker.example"}, 403},
        {{"/" + token + "/", {}, {}, http::verb::post}, 405},
    };
    for (const auto& [request, status] : cases)
        EXPECT_EQ(get(port, request).status, status) << request.target;
    std::lock_guard lock(pathsLock);
    EXPECT_TRUE(requestedPaths.empty()) << "a refused request never reaches the provider";
}

TEST_F(BridgeTest, AcceptsOnePageSocketAtATimeAndOnlyFromThePage)
{
    const auto socketPath = "/" + token + "/__bridge__";
    // Each row departs from connectPage() in one respect: no origin, a foreign origin, another
    // host name, no token, or another path. Only the last gets 404, since its token and origin are
    // accepted and just the path is unknown.
    const std::pair<Request, int> refusals[] = {
        {{socketPath}, 403},
        {{socketPath, {}, "http://attacker.example"}, 403},
        {{socketPath, "localhost:" + std::to_string(port), ownOrigin(port)}, 403},
        {{"/__bridge__", {}, ownOrigin(port)}, 403},
        {{"/" + token + "/socket", {}, ownOrigin(port)}, 404},
    };
    for (const auto& [request, status] : refusals)
    {
        // Each refusal is tried twice, once for the HTTP status and once to see that the client
        // ends up without an open socket.
        EXPECT_EQ(upgradeStatus(port, request), status) << request.target;
        EXPECT_FALSE(connect(port, request)->open()) << request.target;
    }

    // While a page holds the socket, a second waits for it in vain and is
    // then closed with the code that tells the page so.
    auto first = connectPage();
    ASSERT_TRUE(first->open());
    auto second = connectPage();
    ASSERT_TRUE(second->open());
    EXPECT_EQ(second->closeCode(10s), LoopbackServer::anotherPageCloseCode);

    // One that asks while the first goes (a reload) gets the socket.
    auto third = std::async(std::launch::async, [this] { return connectPage(); });
    // A timeout is the wanted result: connectPage() has not returned, so the request is still
    // waiting.
    EXPECT_EQ(third.wait_for(300ms), std::future_status::timeout) << "it waits for the first";
    first->ws->close(websocket::close_code::normal);
    first.reset();
    const auto reloaded = third.get();
    ASSERT_TRUE(reloaded->open());
    // No close code within 300 ms means that the socket stays open, unlike the second one above.
    EXPECT_EQ(reloaded->closeCode(300ms), std::nullopt) << "it holds the socket";
}

TEST_F(BridgeTest, HandsPageMessagesToListenersInArrivalOrderOnTheMessageThread)
{
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    constexpr int count = 200;
    for (int i = 0; i < count; ++i)
    {
        // Odd numbers go to PING and even ones to OTHER, so the order is checked across event ids
        // and not just within one.
        socket->sendText(pageMessage(i % 2 ? "PING" : "OTHER", object({{"i", i}})));
        // Holds for i = 0, 50, 100 and 150, so the noise falls between real messages and must not
        // disturb their order.
        if (i % 50 == 0)
        {
            // Noise that is dropped: not JSON, no event id, nobody listening.
            socket->sendText("not json");
            socket->sendText("{\"message\":\"{\\\"payload\\\":1}\"}");
            socket->sendText(pageMessage("NOBODY", object({{"i", -1}})));
        }
    }
    // The 100 OTHER messages give one entry each and the 100 PING messages two, which makes 300,
    // or 200 * 3 / 2.
    ASSERT_TRUE(pumpUntil([&] { return events.size() == count * 3 / 2; }));

    std::vector<juce::String> expected;
    for (int i = 0; i < count; ++i)
    {
        const auto payload = "{\"i\": " + juce::String(i) + "}";
        if (i % 2)
        {
            expected.push_back("first " + payload);
            expected.push_back("second " + payload);
        }
        else
            expected.push_back("other " + payload);
    }
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(
        std::all_of(onMessageThread.begin(), onMessageThread.end(), [](bool b) { return b; }));
}

namespace
{
// Lives outside the fixture because the console entry takes a plain function pointer, which cannot
// capture a test object. The test clears it before use.
std::vector<std::string> consoleLines;
void recordConsole(const char* text)
{
    consoleLines.emplace_back(text);
}
} // namespace

// A message nested far deeper than any the page sends is refused before it
// is parsed, with a line in the console; the messages after it still arrive.
TEST_F(BridgeTest, AMessageNestedTooDeepIsRefusedWithAConsoleLine)
{
    auto& console = reaper_api::entries[reaper_api::index::ShowConsoleMsg];
    // Swaps in the recorder and keeps the previous entry, so that it can be put back.
    const auto bound = console.exchange(reinterpret_cast<void*>(&recordConsole));
    consoleLines.clear();
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());

    const auto deep =
        juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000);
    // Reference counted: the temporary var made from it below becomes its owner and frees it, so
    // the pointer must not be used after that statement.
    auto* message = new juce::DynamicObject();
    message->setProperty("eventId", "PING");
    message->setProperty("payload", "placeholder");
    // The brackets are spliced into the finished text in place of the quoted placeholder, so no
    // var 100,000 levels deep has to be built or serialised here.
    const auto text =
        juce::JSON::toString(juce::var(message), true).replace("\"placeholder\"", deep);
    auto* envelope = new juce::DynamicObject();
    envelope->setProperty("message", text);
    socket->sendText(juce::JSON::toString(juce::var(envelope), true).toStdString());
    socket->sendText(pageMessage("OTHER", object({{"i", 1}})));

    const bool arrived = pumpUntil([&] { return events.size() == 1; });
    // Restored before the assertions that follow, since a failing ASSERT leaves the test at once.
    console.store(bound);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(events, std::vector<juce::String>{"other {\"i\": 1}"});
    EXPECT_EQ(consoleLines,
              std::vector<std::string>{
                  "[Quorvel] A page message nested deeper than 128 levels was refused.\n"});
}

TEST_F(BridgeTest, NativeFunctionsAnswerThroughTheCompletionEvent)
{
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    socket->sendText(pageMessage(
        "__juce__invoke",
        object({{"name", "add"}, {"params", juce::Array<juce::var>{2, 3.5}}, {"resultId", 7}})));
    std::optional<std::string> frame;
    // Alternates short reads with pumping: the call is handled on the message thread, which is
    // this one, so a single long read would hold up the very answer it waits for.
    ASSERT_TRUE(pumpUntil(
        [&] { return (frame = socket->readText(std::chrono::milliseconds(20))).has_value(); }));
    EXPECT_EQ(frame->substr(0, 2), "0\n") << "no result is awaited";
    const auto [eventId, completion] = emittedEvent(*frame);
    EXPECT_EQ(eventId, "__juce__complete");
    EXPECT_EQ((int)completion["promiseId"], 7);
    EXPECT_EQ((double)completion["result"], 5.5);

    // Unknown names and calls that never complete send nothing back.
    socket->sendText(pageMessage("__juce__invoke", object({{"name", "nope"}, {"resultId", 8}})));
    socket->sendText(pageMessage("__juce__invoke", object({{"name", "later"}, {"resultId", 9}})));
    // "nope" was sent before "later", so once the completion is stored the unknown name has been
    // dealt with too.
    ASSERT_TRUE(pumpUntil([&] { return savedCompletion != nullptr; }));
    EXPECT_FALSE(socket->readText(std::chrono::milliseconds(200)).has_value());

    // Called directly and not from within the pump; the frame must then carry promise id 9, the
    // resultId of that call.
    savedCompletion("late");
    frame = socket->readText(std::chrono::milliseconds(2000));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(emittedEvent(*frame).second["promiseId"].toString(), "9");
    EXPECT_EQ(emittedEvent(*frame).second["result"].toString(), "late");
}

TEST_F(BridgeTest, ScriptsWaitForThePageAndArriveInOrderWhateverTheirSize)
{
    // A little over 3 MiB, placed between small scripts to show that size does not change the
    // order.
    const juce::String big = "void '" + juce::String::repeatedString("x", 3 << 20) + "';";
    // Quotes, a backslash, a closing script tag and characters outside ASCII must all survive
    // being embedded in a script.
    const juce::String text = juce::CharPointer_UTF8("\xc3\xbc'\"\\</script>\xe2\x80\xa8");
    // No socket is open yet, so these four calls are held until the page connects.
    browser->evaluateJavascript("first()");
    browser->emitEventIfBrowserIsVisible("stateLoaded", object({{"text", text}}));
    browser->evaluateJavascript(big);
    browser->evaluateJavascript("last()");

    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    std::vector<std::string> frames;
    // Stops at four frames, or earlier after two seconds of silence, which the size check then
    // reports.
    while (auto frame = socket->readText(std::chrono::milliseconds(2000)))
        if (frames.push_back(*frame); frames.size() == 4)
            break;
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], "0\nfirst()");
    const auto [eventId, payload] = emittedEvent(frames[1]);
    EXPECT_EQ(eventId, "stateLoaded");
    EXPECT_EQ(payload["text"].toString(), text);
    // The extra two bytes are the "0\n" in front of the script.
    EXPECT_EQ(frames[2].size(), big.getNumBytesAsUTF8() + 2);
    EXPECT_EQ(frames[3], "0\nlast()");
}

TEST_F(BridgeTest, EvaluationResultsReachTheirCallbacks)
{
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    std::vector<juce::String> outcomes;
    auto remember = [&](juce::WebBrowserComponent::EvaluationResult result)
    {
        if (const auto* value = result.getResult())
            outcomes.push_back("value " + juce::JSON::toString(*value, true));
        else
            outcomes.push_back("error " + juce::String((int)result.getError()->type) + " " +
                               result.getError()->message);
    };
    browser->evaluateJavascript("6 * 7", remember);
    browser->evaluateJavascript("boom()", remember);
    // Calls with a callback are numbered from 1, and the page quotes that number in its answer;
    // scripts without a callback carry 0.
    EXPECT_EQ(socket->readText(std::chrono::milliseconds(2000)), "1\n6 * 7");
    EXPECT_EQ(socket->readText(std::chrono::milliseconds(2000)), "2\nboom()");

    // Script 2 is answered before script 1, so the outcomes must be matched by number and appear
    // in order of arrival.
    socket->sendText(
        R"({"result":2,"errorType":"javascriptException","error":"boom is not defined"})");
    // The "json" field is itself JSON text and is parsed a second time: {"answer":42} arrives as
    // an object.
    socket->sendText(R"({"result":1,"json":"{\"answer\":42}"})");
    browser->evaluateJavascript("'text'", remember);
    EXPECT_EQ(socket->readText(std::chrono::milliseconds(2000)), "3\n'text'");
    socket->sendText(R"({"result":3,"json":"\"text\""})");
    socket->sendText(R"({"result":1,"json":"0"})"); // answered already: ignored
    ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 3; }));
    // Goes on pumping so that the repeated answer for script 1 would have time to show up as a
    // fourth outcome.
    pumpFor(100ms);
    EXPECT_EQ(outcomes, (std::vector<juce::String>{"error 1 boom is not defined",
                                                   "value {\"answer\": 42}", "value \"text\""}));
}

TEST_F(BridgeTest, NothingIsHandledAfterTheComponentIsDestroyed)
{
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    socket->sendText(pageMessage("__juce__invoke", object({{"name", "later"}, {"resultId", 1}})));
    ASSERT_TRUE(pumpUntil([&] { return savedCompletion != nullptr; }));

    for (int i = 0; i < 5; ++i)
        socket->sendText(pageMessage("PING", object({{"i", i}})));
    juce::Thread::sleep(100); // the messages are queued for the message thread
    // Destroys the component before the loop is pumped again, so the five messages are still
    // undelivered at this point.
    browser.reset();
    pumpFor(200ms);
    EXPECT_TRUE(events.empty());

    savedCompletion("too late"); // must not crash or send
    EXPECT_FALSE(socket->readText(std::chrono::milliseconds(200)).has_value());
    EXPECT_THROW(get(port, page()), boost::system::system_error) << "the port is closed";
}

// When the component ends (its editor's instance has gone), the page that
// holds the socket and one waiting for it are closed with the code on which
// the page's bridge says that the editor has closed; a script sent before
// still reaches the page first.
TEST_F(BridgeTest, ClosesThePageSocketsWithTheEditorClosedCodeWhenTheComponentEnds)
{
    auto first = connectPage();
    ASSERT_TRUE(first->open());
    auto second = std::async(std::launch::async, [this] { return connectPage(); });
    ASSERT_EQ(second.wait_for(300ms), std::future_status::timeout) << "it waits for the first";

    browser->evaluateJavascript("last()");
    // Reads on another thread, started before the component goes, so that the script and then the
    // close code can be taken while this thread is inside reset().
    auto firstEnd = std::async(std::launch::async,
                               [&first]
                               {
                                   auto frame = first->readText(10s);
                                   return std::make_pair(frame, first->closeCode(10s));
                               });
    browser.reset();

    const auto [frame, code] = firstEnd.get();
    EXPECT_EQ(frame, "0\nlast()");
    EXPECT_EQ(code, LoopbackServer::editorClosedCode);
    const auto turnedAway = second.get();
    ASSERT_TRUE(turnedAway->open());
    EXPECT_EQ(turnedAway->closeCode(10s), LoopbackServer::editorClosedCode);
    EXPECT_THROW(get(port, page()), boost::system::system_error) << "the port is closed";
}

// A page that takes nothing more (here a client that never reads) while the
// native side goes on sending: once more than the backlog limit waits for
// it, the rest is dropped and its socket closed with the code on which the
// page's bridge loads the page afresh; the page may then connect again and
// is sent what comes next.
TEST_F(BridgeTest, APageThatFallsTooFarBehindIsClosedAndMayConnectAgain)
{
    auto socket = connectPage();
    ASSERT_TRUE(socket->open());
    const juce::String megabyte = "void '" + juce::String::repeatedString("x", 1 << 20) + "';";
    // The limit in whole MiB plus 32 scripts of just over 1 MiB each exceeds the limit by more
    // than 31 MiB.
    const auto sent = static_cast<int>(LoopbackServer::pageBacklogLimitBytes >> 20) + 32;
    for (int i = 0; i < sent; ++i)
        browser->evaluateJavascript(megabyte);
    browser->evaluateJavascript("dropped()");

    int received = 0;
    bool dropped = false;
    // Nothing is read until everything has been sent, so the backlog can build up. The loop ends
    // on a closed socket or on ten seconds of silence; the failed flag checked below tells the two
    // apart.
    while (auto frame = socket->readText(std::chrono::milliseconds(10000)))
    {
        ++received;
        dropped = dropped || *frame == "0\ndropped()";
    }
    EXPECT_TRUE(socket->failed) << "the socket was closed";
    EXPECT_EQ(socket->ws->reason().code, LoopbackServer::backlogCloseCode);
    EXPECT_LT(received, sent) << "what the page was not sent is dropped";
    EXPECT_FALSE(dropped);

    std::unique_ptr<Socket> again;
    // The old socket may not have been released yet, so connecting is tried up to 50 times with 20
    // ms between. The first pass always runs, so the pointer is set afterwards.
    for (int attempt = 0; attempt < 50 && !(again && again->open()); ++attempt)
    {
        juce::Thread::sleep(20);
        again = connectPage();
    }
    ASSERT_TRUE(again->open());
    browser->evaluateJavascript("next()");
    EXPECT_EQ(again->readText(std::chrono::milliseconds(10000)), "0\nnext()");
}
