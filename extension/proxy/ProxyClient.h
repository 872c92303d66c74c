#pragma once

// The client side of the proxy service: the liveness ping, the goodbye and
// the version check. The service's base address comes from the environment
// variable FERRULO_PROXY_URL (for example "https://proxy.example.com"); while
// it is unset or empty no request is made.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace proxy
{
inline constexpr const char* addressVariable = "FERRULO_PROXY_URL";
inline constexpr int pingTimeoutMs = 5000;
inline constexpr int goodbyeTimeoutMs = 2000;
inline constexpr int versionTimeoutMs = 5000;
inline constexpr int maxRedirects = 5;
inline constexpr const char* productVersion = "1.0.15";

// The address of a path of the service ("ping", "goodbye", "version"), or
// nothing while no service is configured. Read on the calling thread.
std::optional<juce::URL> endpoint(const juce::String& path);

// {"instanceId":"<id>"}, without blanks.
juce::String instanceBody(const juce::String& instanceId);

// POSTs the JSON body, waits for the reply's head and closes the reply
// unread. Whatever happens is ignored.
void postAndForget(const juce::URL& address, const juce::String& body, int timeoutMs);

// As postAndForget, on a new detached thread that owns the request; returns
// at once. Nothing is sent when no thread can be started.
void postInBackground(const juce::URL& address, const juce::String& body, int timeoutMs);

struct VersionReply
{
    juce::String version;
    juce::String url;
};

// A reply to the version request is read up to this size; a longer one is
// not taken as an answer.
inline constexpr int maxVersionReplyBytes = 64 * 1024;

// The reply's "version" and "winUrl" as text, each empty when the text is
// not a JSON object or lacks the field.
VersionReply parseVersionReply(const juce::String& text);

// True when the reply announces a version other than this product's (exact
// text comparison: an older version counts as well).
bool announcesUpdate(const VersionReply& reply);

// GETs the version address on a new detached thread and, when the reply
// arrives with status 200 and announces an update, hands it to `onUpdate` on
// that thread before the reply is closed. Returns at once; nothing happens
// when no thread can be started.
void checkVersionInBackground(const juce::URL& address,
                              std::function<void(const VersionReply&)> onUpdate);
} // namespace proxy
