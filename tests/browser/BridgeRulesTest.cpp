#include "BootstrapScript.h"
#include "RequestGuard.h"

#include <gtest/gtest.h>

using namespace ferrulo::browser;

namespace
{
constexpr unsigned short port = 4321;
const std::string token = "0123456789abcdef0123456789abcdef";
const std::string host = "127.0.0.1:4321";
const std::string origin = "http://127.0.0.1:4321";
} // namespace

TEST(RequestGuard, ServesOnlyOwnAddressWithTokenAndHandsTheRestToTheProvider)
{
    struct Case
    {
        std::string method, target, host;
        std::optional<std::string> origin;
        bool upgrade;
        int status;
        std::string path;
    };
    const auto t = "/" + token;
    const Case cases[] = {
        {"GET", t + "/", host, {}, false, 200, "/"},
        {"GET", t, host, {}, false, 200, "/"},
        {"GET", t + "?x=1", host, {}, false, 200, "/?x=1"},
        {"GET", t + "/a/b.js?x=1", host, origin, false, 200, "/a/b.js?x=1"},
        {"HEAD", t + "/", host, {}, false, 200, "/"},
        {"GET", t + "/__bridge__", host, origin, true, 200, "/__bridge__"},
        // No token, a wrong one, or one that merely begins the segment.
        {"GET", "/", host, {}, false, 403, ""},
        {"GET", "/index.html", host, {}, false, 403, ""},
        {"GET", "/" + std::string(32, '0') + "/", host, {}, false, 403, ""},
        {"GET", t + "x/", host, {}, false, 403, ""},
        {"GET", t.substr(0, 20) + "/", host, {}, false, 403, ""},
        {"GET", "", host, {}, false, 403, ""},
        {"GET", "http://127.0.0.1:4321" + t + "/", host, {}, false, 403, ""},
        // Another name for this machine, another port, another page's origin.
        {"GET", t + "/", "localhost:4321", {}, false, 403, ""},
        {"GET", t + "/", "evil.example", {}, false, 403, ""},
        {"GET", t + "/", "127.0.0.1:4322", {}, false, 403, ""},
        {"GET", t + "/", "", {}, false, 403, ""},
        {"GET", t + "/", host, "http://evil.example", false, 403, ""},
        {"GET", t + "/", host, "null", false, 403, ""},
        {"GET", t + "/", host, "http://127.0.0.1:4322", false, 403, ""},
        {"POST", t + "/", host, origin, false, 405, ""},
        {"PUT", t + "/", host, {}, false, 405, ""},
        // The socket must name our origin and its own path.
        {"GET", t + "/__bridge__", host, {}, true, 403, ""},
        {"GET", t + "/__bridge__", host, "http://evil.example", true, 403, ""},
        {"GET", "/__bridge__", host, origin, true, 403, ""},
        {"GET", t + "/other", host, origin, true, 404, ""},
        {"HEAD", t + "/__bridge__", host, origin, true, 405, ""},
    };
    for (const auto& c : cases)
    {
        RequestFacts facts;
        facts.method = c.method;
        facts.target = c.target;
        facts.host = c.host;
        facts.hasOrigin = c.origin.has_value();
        facts.origin = c.origin.value_or("");
        facts.isUpgrade = c.upgrade;
        const auto verdict = checkRequest(facts, token, port);
        EXPECT_EQ(verdict.status, c.status) << c.method << " " << c.target << " " << c.host;
        EXPECT_EQ(verdict.resourcePath, c.path) << c.method << " " << c.target;
    }
}

TEST(Bootstrap, GoesFirstIntoTheHeadBeforeAnyPageScript)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<!doctype html><html><head><script>page()</script></head></html>",
         "<!doctype html><html><head>#<script>page()</script></head></html>"},
        {"<HTML lang=\"en\"><HEAD data-x=\"1\"><script src=a.js></script>",
         "<HTML lang=\"en\"><HEAD data-x=\"1\">#<script src=a.js></script>"},
        {"<html><body><script>page()</script></body></html>",
         "<html>#<body><script>page()</script></body></html>"},
        {"<script>page()</script>", "#<script>page()</script>"},
        {"", "#"},
    };
    for (const auto& [html, expected] : cases)
    {
        auto withBootstrap = insertBootstrap(html, "B");
        EXPECT_EQ(withBootstrap,
                  juce::String(expected).replace("#", "<script>B</script>").toStdString())
            << html;
    }
}

TEST(Bootstrap, DefinesTheBridgeObjectWithRegisteredNamesSafeInsideHtml)
{
    BootstrapFacts facts;
    facts.socketPath = "/t/__bridge__";
    facts.nativeIntegration = true;
    facts.functionNames = {"add", "evil</script><script>alert(1)"};
    facts.eventIds = {"REACT_READY"};
    const auto script = makeBootstrapScript(facts);
    EXPECT_TRUE(script.contains("window.__JUCE__ = {"));
    EXPECT_TRUE(script.contains("\"add\""));
    EXPECT_TRUE(script.contains("\"REACT_READY\""));
    EXPECT_TRUE(script.contains("\"/t/__bridge__\""));
    EXPECT_FALSE(script.contains("</script>")) << "a name must not close the element";

    facts.nativeIntegration = false;
    const auto plain = makeBootstrapScript(facts);
    EXPECT_FALSE(plain.contains("window.__JUCE__"));
    EXPECT_TRUE(plain.contains("new WebSocket"));
}
