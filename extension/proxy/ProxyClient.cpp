/*
 * Sends the instance's requests to the proxy service and reads its version reply. endpoint gives
 * the address, or nothing when none is configured, and callers must check it first. The background
 * functions run their blocking request on a detached thread. A version reply must pass the status,
 * size and announcesUpdate checks before the callback sees it.
 */
#include "extension/proxy/ProxyClient.h"

#include "foundation/state/SafeJson.h"

namespace proxy
{
namespace
{
// The status is written through the pointer during the request, so each caller keeps the int alive
// in its own frame.
juce::URL::InputStreamOptions requestOptions(juce::URL::ParameterHandling handling, int timeoutMs,
                                             int* statusCode)
{
    return juce::URL::InputStreamOptions(handling)
        .withConnectionTimeoutMs(timeoutMs)
        .withNumRedirectsToFollow(maxRedirects)
        .withStatusCode(statusCode);
}

// The reply's text, or nothing when it is longer than a version reply can be.
std::optional<juce::String> readReply(juce::InputStream& stream)
{
    juce::MemoryOutputStream text;
    // Asking for one byte beyond the limit tells a full reply from an oversized one: 65,536 bytes
    // pass, 65,537 are refused.
    text.writeFromInputStream(stream, maxVersionReplyBytes + 1);
    if (text.getDataSize() > static_cast<size_t>(maxVersionReplyBytes))
        return std::nullopt;
    return text.toUTF8();
}
} // namespace

std::optional<juce::URL> endpoint(const juce::String& path)
{
    const auto base = juce::SystemStats::getEnvironmentVariable(addressVariable, {}).trim();
    if (base.isEmpty())
        return std::nullopt;
    // Trailing slashes are removed first, so a base with or without them gives exactly one before
    // the path.
    return juce::URL(base.trimCharactersAtEnd("/") + "/" + path);
}

juce::String instanceBody(const juce::String& instanceId)
{
    return "{\"instanceId\":\"" + instanceId + "\"}";
}

void postAndForget(const juce::URL& address, const juce::String& body, int timeoutMs)
{
    int statusCode = 0;
    const auto options =
        requestOptions(juce::URL::ParameterHandling::inPostData, timeoutMs, &statusCode)
            .withExtraHeaders("Content-Type: application/json");
    // Creating the stream is what sends the request; reset then closes it, and does nothing if the
    // connection failed and gave null.
    address.withPOSTData(body).createInputStream(options).reset();
}

void postInBackground(const juce::URL& address, const juce::String& body, int timeoutMs)
{
    // Captured by value, because the thread can outlive the caller's arguments.
    juce::Thread::launch([address, body, timeoutMs] { postAndForget(address, body, timeoutMs); });
}

VersionReply parseVersionReply(const juce::String& text)
{
    const auto reply = safe_json::parse(text);
    return {reply.getProperty("version", {}).toString(),
            reply.getProperty("winUrl", {}).toString()};
}

bool announcesUpdate(const VersionReply& reply)
{
    // An unusable reply parses to an empty version, which must not count as a different one.
    return reply.version.isNotEmpty() && reply.version != productVersion;
}

void checkVersionInBackground(const juce::URL& address,
                              std::function<void(const VersionReply&)> onUpdate)
{
    juce::Thread::launch(
        [address, onUpdate = std::move(onUpdate)]
        {
            int statusCode = 0;
            const auto stream = address.createInputStream(requestOptions(
                juce::URL::ParameterHandling::inAddress, versionTimeoutMs, &statusCode));
            // Null means no connection; an error page has a stream too, so the status is checked
            // as well.
            if (stream == nullptr || statusCode != 200)
                return;
            if (const auto text = readReply(*stream))
                if (const auto reply = parseVersionReply(*text); announcesUpdate(reply))
                    onUpdate(reply);
        });
}
} // namespace proxy
