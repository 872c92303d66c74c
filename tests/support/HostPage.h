#pragma once

// The host program with the real plug-in, run in a home folder of the
// test's own (so its settings and library folders are the test's), with the
// editor page's socket open: page events are sent as the page sends them,
// and the plug-in's custom events read back. The program is ended however
// the test stops (HostProcess).

#include "browser/BridgeClient.h"
#include "support/HostProcess.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>

namespace test_support
{
class HostPage
{
public:
    // `environment` adds variables to the program's (HOME is `home`, and no
    // proxy service is asked).
    explicit HostPage(const std::string& home,
                      const std::map<std::string, std::string>& environment = {})
        : process(FERRULO_HOST_PROGRAM, {"--plugin", FERRULO_VST3_BUNDLE},
                  withHome(home, environment))
    {
    }

    // Waits for the page's address (`timeout`), printed from line `since`
    // of the program's output on, and opens the page's socket; false when
    // the program printed no address in time.
    bool connect(std::chrono::milliseconds timeout = std::chrono::seconds(30), size_t since = 0)
    {
        const auto address = process.pageAddress(timeout, since);
        if (address.empty())
            return false;
        const auto [port, token] = bridge_client::portAndToken(address);
        socket = bridge_client::connect(
            port, {"/" + token + "/__bridge__", {}, bridge_client::ownOrigin(port)});
        if (!socket->open())
            return false;
        // A reply may be as large as the plug-in sends one (the settings or
        // a whole library).
        socket->ws->read_message_max(0);
        return true;
    }

    void send(const juce::String& eventId, const juce::var& payload)
    {
        socket->sendText(bridge_client::pageMessage(eventId, payload));
    }

    // Calls a native function of the page's bridge, as the page does.
    void call(const juce::String& name, const juce::Array<juce::var>& params)
    {
        socket->sendText(bridge_client::nativeCall(name, params, ++lastResultId));
    }

    // The JSON of the next "<name>" custom event the plug-in sends the page
    // (its detail is Base64 of the JSON text); void when none came in time.
    // The names of the custom events passed over on the way are added to
    // passedOver.
    juce::var nextEvent(const juce::String& name,
                        std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until)
        {
            const auto frame = socket->readText(200ms);
            if (!frame)
                continue;
            const auto script = juce::String::fromUTF8(frame->data(), (int)frame->size());
            observe(script);
            if (const auto other = eventNameOf(script); other.isNotEmpty() && other != name)
                passedOver.add(other);
            for (const auto* quote : {"'", "\""})
            {
                const auto start =
                    juce::String("CustomEvent(") + quote + name + quote + ", { detail: " + quote;
                if (!script.contains(start))
                    continue;
                const auto base64 = script.fromFirstOccurrenceOf(start, false, false)
                                        .upToFirstOccurrenceOf(quote, false, false);
                juce::MemoryOutputStream bytes;
                if (juce::Base64::convertFromBase64(bytes, base64))
                    return juce::JSON::parse(bytes.toUTF8());
            }
        }
        return {};
    }

    // Waits for the next "<name>" custom event without decoding its detail
    // (a reply of a hundred megabytes is taken in at once); false when none
    // came in time. The names passed over on the way are added to passedOver.
    bool waitForEvent(const juce::String& name,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until)
        {
            const auto frame = socket->readText(200ms);
            if (!frame)
                continue;
            // The event's name stands at the start of its script.
            const auto start =
                juce::String::fromUTF8(frame->data(), (int)std::min<size_t>(frame->size(), 200));
            const auto other = eventNameOf(start);
            if (other == name)
                return true;
            if (other.isNotEmpty())
                passedOver.add(other);
        }
        return false;
    }

    // The first line of the program's output from line `since` on that
    // passes the test, waiting up to `timeout`; meanwhile the page's socket
    // is read, as a page reads it (so the bridge's pings are answered), the
    // custom events that come added to passedOver.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& test,
                                           std::chrono::milliseconds timeout, size_t since)
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            if (auto line = process.waitForLine(test, 0ms, since))
                return line;
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            if (const auto frame = socket->readText(100ms))
            {
                const auto script = juce::String::fromUTF8(frame->data(), (int)frame->size());
                observe(script);
                if (const auto name = eventNameOf(script); name.isNotEmpty())
                    passedOver.add(name);
            }
        }
    }

    // Waits until the program has loaded the plug-in and takes commands (it
    // answers "state"); false when it did not in time. Page events that make
    // the plug-in write to REAPER's console must wait for this: while the
    // program loads the plug-in, a console line from the page's handlers
    // waits for the program's lock as long as the load waits for them.
    bool waitUntilRunning(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto since = process.lineCount();
        process.send("state");
        return process
            .waitForLine([](const std::string& l) { return l.rfind("state ", 0) == 0; }, timeout,
                         since)
            .has_value();
    }

    // Sends a command to the program and waits (`timeout`) for its answer,
    // the first line after it that starts with `answer`; the page's socket is
    // read meanwhile. Nothing when none came.
    std::optional<std::string> command(const std::string& line, const std::string& answer,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        const auto since = process.lineCount();
        process.send(line);
        return waitForLine([&answer](const std::string& l) { return l.rfind(answer, 0) == 0; },
                           timeout, since);
    }

    // Runs the program until `ticks` more timer ticks have fired and `blocks`
    // more audio blocks have run, reading the page's socket meanwhile (its
    // scripts reach `onScript`); false when the program did not answer.
    bool runFor(int ticks, int blocks)
    {
        return command("wait " + std::to_string(ticks) + " " + std::to_string(blocks), "waited ")
            .has_value();
    }

    // The plug-in's saved state as the program prints it.
    juce::String stateXml()
    {
        const auto line = command("state", "state ");
        return line ? juce::JSON::fromString(juce::String(line->substr(6))).toString()
                    : juce::String();
    }

    // The id of the demo graph's LFO, from the plug-in's saved state.
    juce::String lfoId()
    {
        return stateXml()
            .fromFirstOccurrenceOf("<LFO1", false, false)
            .fromFirstOccurrenceOf(" id=\"", false, false)
            .upToFirstOccurrenceOf("\"", false, false);
    }

    HostProcess process;
    std::unique_ptr<bridge_client::Socket> socket;
    juce::StringArray passedOver;
    // Every script of the plug-in's that nextEvent and waitForLine (so also
    // command and runFor) read from the page's socket, in the order they came.
    std::function<void(const juce::String& script)> onScript;

private:
    int lastResultId = 0;

    void observe(const juce::String& script)
    {
        if (onScript)
            onScript(script);
    }

    // The name of the custom event a script dispatches; empty for any other.
    static juce::String eventNameOf(const juce::String& script)
    {
        const juce::String start = "new CustomEvent(";
        if (!script.contains("dispatchEvent(" + start))
            return {};
        const auto rest = script.fromFirstOccurrenceOf(start, false, false);
        const auto quote = rest.substring(0, 1);
        return rest.substring(1).upToFirstOccurrenceOf(quote, false, false);
    }

    static std::map<std::string, std::string>
    withHome(const std::string& home, std::map<std::string, std::string> environment)
    {
        environment["HOME"] = home;
        environment["FERRULO_PROXY_URL"] = "";
        return environment;
    }
};
} // namespace test_support
