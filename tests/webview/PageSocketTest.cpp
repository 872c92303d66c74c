// The page host as the page reaches it: events and native-function calls
// over the bridge's page socket reach their handlers on the message thread,
// the one answering function answers, and nothing reaches a page host that
// is gone.

#include "browser/BridgeClient.h"
#include "shell/processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/RecordingWebView.h"
#include "pagechannel/host/PageRefresh.h"
#include "handlers/host/WebView.h"
#include "handlers/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace bridge_client;
using namespace std::chrono_literals;
using test_support::pumpFor;
using test_support::pumpUntil;

namespace
{
// What reached the handlers, kept apart from the page host so that it can
// be read after the host is gone.
struct HandledEvents
{
    juce::StringArray names;
    int onOtherThreads = 0;

    // Records each event as the page host receives it.
    ObservedWebView::Observer recorder()
    {
        return [this](const PageEventEntry& entry, const juce::var&)
        {
            names.add(entry.name);
            if (!juce::MessageManager::existsAndIsCurrentThread())
                ++onOtherThreads;
        };
    }
};

std::unique_ptr<Socket> connectTo(const WebView& view)
{
    const auto [port, token] = portAndToken(view.getPageAddress());
    return connect(port, {"/" + token + "/__bridge__", {}, ownOrigin(port)});
}
} // namespace

TEST(PageSocket, EventsAndCallsReachTheirHandlersAndOnlyTheThemeEditorAnswers)
{
    HandledEvents received;
    ObservedWebView view(received.recorder());
    auto socket = connectTo(view);
    ASSERT_TRUE(socket->open());

    socket->sendText(pageMessage("REACT_READY", object({})));
    socket->sendText(nativeCall("requestAddComponent", {object({{"type", "none"}})}, 1));
    socket->sendText(nativeCall("componentAdded", {}, 2));
    socket->sendText(nativeCall("themeEditorAction", {}, 3));
    socket->sendText(pageMessage("NOT_REGISTERED", object({})));
    ASSERT_TRUE(pumpUntil([&] { return received.names.size() == 4; }));
    EXPECT_EQ(received.names, juce::StringArray({"REACT_READY", "requestAddComponent",
                                                 "componentAdded", "themeEditorAction"}));
    EXPECT_EQ(received.onOtherThreads, 0);

    std::optional<std::string> frame;
    ASSERT_TRUE(pumpUntil([&] { return (frame = socket->readText(20ms)).has_value(); }));
    const auto [eventId, completion] = emittedEvent(*frame);
    EXPECT_EQ(eventId, "__juce__complete");
    EXPECT_EQ((int)completion["promiseId"], 3) << "only the theme editor answers";
    pumpFor(200ms);
    EXPECT_FALSE(socket->readText(200ms).has_value()) << "and it answers once";
}

TEST(PageSocket, NothingReachesAPageHostThatIsGone)
{
    HandledEvents received;
    auto view = std::make_unique<ObservedWebView>(received.recorder());
    auto socket = connectTo(*view);
    ASSERT_TRUE(socket->open());

    socket->sendText(pageMessage("REACT_READY", object({})));
    ASSERT_TRUE(pumpUntil([&] { return received.names.size() == 1; }));

    // Messages already taken from the socket but not yet delivered when the
    // editor closes are dropped.
    for (int i = 0; i < 5; ++i)
        socket->sendText(pageMessage("REFRESH", object({})));
    socket->sendText(nativeCall("themeEditorAction", {}, 9));
    juce::Thread::sleep(300); // the bridge takes them in while the message loop waits
    view.reset();
    pumpFor(300ms);
    EXPECT_EQ(received.names, juce::StringArray({"REACT_READY"}));
}

TEST(PageRefresh, ReachesOnlyALivePageHost)
{
    WebViewRef reference;
    refreshPage(reference, "closed"); // nothing to reach

    auto view = std::make_unique<RecordingWebView>();
    reference = view.get();
    refreshPage(reference, "handleMidiLearn");
    EXPECT_EQ(view->refreshes, juce::StringArray({"handleMidiLearn"}));

    view.reset();
    refreshPage(reference, "gone");
    EXPECT_EQ(reference.getComponent(), nullptr);
}
