#pragma once

#include "browser/WebBrowserComponent.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace ferrulo::browser
{
class LoopbackServer;
struct ServedResource;

// The native end of one browser instance: serves the page through the
// resource provider, hands the page's messages to the registered functions
// and listeners on the message thread, and sends scripts to the page.
class BrowserBridge : public std::enable_shared_from_this<BrowserBridge>
{
public:
    using Options = WebBrowserComponent::Options;
    using EvaluationCallback = WebBrowserComponent::EvaluationCallback;

    static std::shared_ptr<BrowserBridge> start(const Options& options);
    ~BrowserBridge();

    // Stops serving, closing the page's socket with the code that tells the
    // page its editor has closed; no message, completion or result is
    // handled afterwards. Message thread.
    void shutdown();

    // "http://127.0.0.1:<port>/<token>/": the resource-provider root here;
    // empty when the server has no port.
    juce::String getBaseAddress() const;

    // Any thread. The callback, if any, is called on the message thread.
    void evaluate(const juce::String& script, EvaluationCallback callback);
    void emitEvent(const juce::Identifier& eventId, const juce::var& object);

    // One text message from the page's socket. Message thread.
    void handlePageText(const juce::String& text);

private:
    explicit BrowserBridge(const Options& options);
    void listen();
    std::optional<ServedResource> serve(const std::string& path) const;
    void handlePageMessage(const juce::var& message);
    void invokeNativeFunction(const juce::var& payload);
    void handleEvaluationResult(const juce::var& envelope);
    void sendFrame(std::string frame);

    const Options options;
    const std::string token;
    std::string bootstrapElementScript;

    std::mutex serverLock;
    std::unique_ptr<LoopbackServer> server;
    unsigned short port = 0;
    std::atomic<bool> alive{true};

    std::mutex evaluationLock;
    int lastEvaluationId = 0;
    std::map<int, EvaluationCallback> pendingEvaluations;
};
} // namespace ferrulo::browser
