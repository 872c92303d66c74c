// The liveness ping, the goodbye and the update check of an instance, against
// a stand-in service on 127.0.0.1.

#include "ProxyTestSupport.h"

#include "extension/instance/Extension.h"
#include "extension/instance/UpdateNotice.h"
#include "support/MessageLoop.h"
#include "support/RecordingWebView.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;
using test_support::pumpFor;
using test_support::pumpUntil;

namespace
{
using Reply = ProxyStub::Reply;
using Request = ProxyStub::Request;

constexpr const char* sentinelVersion = "9.9.9-sentinel";

juce::String expectedBody(const Extension& extension)
{
    return "{\"instanceId\":\"" + extension.instanceId + "\"}";
}

// A page whose own instance checks for updates and reports to it. After the
// check under test, a second check is answered with a sentinel version: the
// stand-in serves requests one at a time and a check posts its notice before
// it closes its request, so once the sentinel's notice has arrived, any
// notice of the first check has arrived before it. The second check starts
// only once the stand-in has seen every request of the first: a redirected
// check connects again for each redirect, and a check started earlier could
// be served between two of them, whenever the machine is slow to follow.
class UpdateCheck : public ::testing::Test
{
protected:
    UpdateCheck() { page.extension->pageUpdates.webView = &page; }

    ~UpdateCheck() override { page.extension->pageUpdates.webView = nullptr; }

    // The notices the page received after a check whose replies the handler
    // gives (the check makes `requestsOfTheCheck` requests, its redirects
    // included), the sentinel's left out.
    juce::StringArray noticesFor(std::function<Reply(const Request&)> firstReply,
                                 std::size_t requestsOfTheCheck = 1)
    {
        std::atomic<int> versionRequests{0};
        ProxyStub stub(
            [&](const Request& request)
            {
                if (request.target == "/version" && versionRequests++ == 0)
                    return firstReply(request);
                if (request.target == "/version")
                    return Reply{.body = std::string("{\"version\":\"") + sentinelVersion + "\"}"};
                return firstReply(request);
            });
        ScopedProxyAddress address(stub.baseUrl());
        page.extension->checkForUpdate();
        EXPECT_TRUE(stub.waitForRequests(requestsOfTheCheck));
        page.extension->checkForUpdate();
        EXPECT_TRUE(
            pumpUntil([&] { return page.scripts.joinIntoString("").contains(sentinelVersion); }));

        juce::StringArray notices;
        for (const auto& script : page.scripts)
            if (!script.contains(sentinelVersion))
                notices.add(script);
        page.scripts.clear();
        return notices;
    }

    RecordingWebView page;
};
} // namespace

TEST(ProxyClient, PingAndGoodbyePostTheInstanceIdAsJson)
{
    ProxyStub stub;
    ScopedProxyAddress address(stub.baseUrl() + "/");
    auto extension = std::make_unique<Extension>();
    const auto body = expectedBody(*extension);

    extension->sendPing();
    ASSERT_TRUE(stub.waitForRequests(1));
    extension.reset();
    // The goodbye has been answered by the time the instance is gone.
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);

    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto& request = requests[i];
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.target, i == 0 ? "/ping" : "/goodbye");
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(juce::String(request.body), body);
        ASSERT_EQ(request.headers.count("content-type"), 1u);
        EXPECT_EQ(request.headers.at("content-type"), "application/json");
    }
}

TEST(ProxyClient, APingOutlivesTheInstanceThatSentIt)
{
    ProxyStub stub;
    ScopedProxyAddress address(stub.baseUrl());
    juce::String body;
    {
        Extension extension;
        body = expectedBody(extension);
        extension.sendPing();
    }
    ASSERT_TRUE(stub.waitForRequests(2));
    for (const auto* target : {"/ping", "/goodbye"})
    {
        ASSERT_EQ(stub.requestsTo(target).size(), 1u) << target;
        EXPECT_EQ(juce::String(stub.requestsTo(target)[0].body), body) << target;
    }
}

TEST(ProxyClient, WithoutAnAddressNothingIsSent)
{
    ProxyStub stub;
    {
        RecordingWebView page;
        page.extension->pageUpdates.webView = &page;
        Extension extension;
        extension.sendPing();
        extension.checkForUpdate();
        page.extension->checkForUpdate();
        pumpFor(300ms);
        EXPECT_TRUE(page.scripts.isEmpty());
        page.extension->pageUpdates.webView = nullptr;
    }
    {
        ScopedProxyAddress blank("  ");
        Extension extension;
        extension.sendPing();
    }
    pumpFor(300ms);
    EXPECT_TRUE(stub.requests().empty());
}

// How long deleting an instance takes while its goodbye goes to `address`.
static juce::uint32 goodbyeDuration(const std::string& address)
{
    ScopedProxyAddress scoped(address);
    auto extension = std::make_unique<Extension>();
    const auto started = juce::Time::getMillisecondCounter();
    extension.reset();
    return juce::Time::getMillisecondCounter() - started;
}

TEST(ProxyClient, GoodbyeEndsAfterItsTimeOutWhenTheServiceDoesNotAnswer)
{
    {
        SCOPED_TRACE("the connection is never accepted");
        UnreachablePort unreachable;
        const auto took = goodbyeDuration(unreachable.baseUrl());
        EXPECT_GE(took, 1900u);
        EXPECT_LT(took, 3500u);
    }
    {
        SCOPED_TRACE("connected, but no answer comes");
        ProxyStub stub([](const Request&) { return Reply{.silent = true}; });
        const auto took = goodbyeDuration(stub.baseUrl());
        EXPECT_EQ(stub.requestsTo("/goodbye").size(), 1u);
        EXPECT_GE(took, 1900u);
        EXPECT_LT(took, 6000u);
    }
}

TEST_F(UpdateCheck, AnnouncesEveryOtherVersionWithItsUrl)
{
    struct Case
    {
        const char* what;
        int status;
        std::string body;
        bool announced;
        const char* version = "";
        const char* url = "";
    };
    const Case cases[] = {
        {"same version", 200, R"({"version":"1.0.15","winUrl":"https://example.com/a"})", false},
        {"lower version", 200, R"({"version":"1.0.9","winUrl":"https://example.com/old"})", true,
         "1.0.9", "https://example.com/old"},
        {"higher version", 200, R"({"version":"1.1.0","winUrl":"https://example.com/new"})", true,
         "1.1.0", "https://example.com/new"},
        {"no winUrl", 200, R"({"version":"2.0.0"})", true, "2.0.0", ""},
        {"no version", 200, R"({"winUrl":"https://example.com/x"})", false},
        {"empty version", 200, R"({"version":"","winUrl":"https://example.com/x"})", false},
        {"not JSON", 200, "version 2.0.0", false},
        {"JSON but no object", 200, R"(["2.0.0"])", false},
        {"not found", 404, R"({"version":"2.0.0","winUrl":"u"})", false},
        {"server error", 500, R"({"version":"2.0.0","winUrl":"u"})", false},
        {"too long", 200,
         R"({"version":"2.0.0","winUrl":"u","padding":")" +
             std::string(proxy::maxVersionReplyBytes, 'x') + "\"}",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto notices =
            noticesFor([&](const Request&) { return Reply{.status = c.status, .body = c.body}; });
        if (!c.announced)
        {
            EXPECT_TRUE(notices.isEmpty()) << notices.joinIntoString("\n");
            continue;
        }
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], updateAvailableScript(c.version, c.url));
    }
}

TEST_F(UpdateCheck, FollowsAtMostFiveRedirects)
{
    for (const int redirects : {1, 5, 6})
    {
        SCOPED_TRACE(redirects);
        int served = 0;
        // The first request and one for each redirect followed.
        const auto requests =
            static_cast<std::size_t>(1 + std::min(redirects, proxy::maxRedirects));
        const auto notices = noticesFor(
            [&](const Request&)
            {
                if (served++ < redirects)
                    return Reply{.status = 302, .location = "/version/" + std::to_string(served)};
                return Reply{.body = R"({"version":"3.0.0","winUrl":"u"})"};
            },
            requests);
        EXPECT_EQ(notices.size(), redirects <= 5 ? 1 : 0);
    }
}

TEST_F(UpdateCheck, ASlowReplyWithinTheTimeOutIsAnnounced)
{
    const auto notices = noticesFor(
        [&](const Request&)
        { return Reply{.body = R"({"version":"3.0.0","winUrl":"u"})", .delayMs = 1500}; });
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(UpdateCheck, NoticeNeverReachesADeletedInstance)
{
    std::mutex gate;
    std::condition_variable released;
    bool answer = false;
    ProxyStub stub(
        [&](const Request& request)
        {
            if (request.target != "/version")
                return Reply{};
            std::unique_lock<std::mutex> hold(gate);
            released.wait(hold, [&] { return answer; });
            return Reply{.body = R"({"version":"3.0.0","winUrl":"u"})"};
        });
    auto address = std::make_optional<ScopedProxyAddress>(stub.baseUrl());

    RecordingWebView doomedPage;
    auto doomed = std::make_unique<Extension>();
    doomed->pageUpdates.webView = &doomedPage;
    doomed->checkForUpdate();
    ASSERT_TRUE(stub.waitForRequests(1));
    address.reset(); // no goodbye queued behind the held check
    doomed.reset();
    address.emplace(stub.baseUrl());

    page.extension->checkForUpdate();
    {
        std::lock_guard<std::mutex> hold(gate);
        answer = true;
    }
    released.notify_all();

    ASSERT_TRUE(pumpUntil([&] { return !page.scripts.isEmpty(); }));
    EXPECT_EQ(page.scripts, juce::StringArray{updateAvailableScript("3.0.0", "u")});
    EXPECT_TRUE(doomedPage.scripts.isEmpty());
}

// Texts from the network reach the page's event unchanged, whatever they
// hold, and run nothing else.
TEST_F(UpdateCheck, HostileVersionAndUrlArriveAsPlainText)
{
    const juce::String version = "2.0'); window.pwned('1\\";
    const juce::String url = "https://example.com/</script><script>window.pwned()</script>\n'";
    auto* object = new juce::DynamicObject();
    object->setProperty("version", version);
    object->setProperty("winUrl", url);
    const auto json = juce::JSON::toString(juce::var(object), true);

    const auto notices =
        noticesFor([&](const Request&) { return Reply{.body = json.toStdString()}; });
    ASSERT_EQ(notices.size(), 1);

    const auto result = page_script::run(notices);
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    const auto& calls = result["calls"];
    ASSERT_EQ(calls.size(), 1) << juce::JSON::toString(calls);
    EXPECT_EQ(calls[0]["fn"].toString(), "dispatchEvent");
    const auto event = calls[0]["args"][0];
    EXPECT_EQ(event["type"].toString(), "updateAvailable");
    EXPECT_EQ(event["detail"]["version"].toString(), version);
    EXPECT_EQ(event["detail"]["url"].toString(), url);
}
