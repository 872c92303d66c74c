// Serves the built editor page through the browser bridge, as the plug-in's
// editor does, with test listeners and native functions, for the page's
// browser tests. It reports on standard output, one line each:
//   Editor page: <address>       once serving
//   event <id> <payload JSON>    a page event reached its listener
//   result <JSON> | error <type> <message>   the outcome of an "eval"
// and takes commands on standard input, one line each:
//   scripts <count> <padding> [<each>]
//                                scripts pushing 0..count-1 onto window.__order,
//                                the middle one padded to <padding> bytes and
//                                every other one to <each> bytes
//   emit <eventId> <JSON>        emitEventIfBrowserIsVisible
//   eval <script>                evaluateJavascript, reporting its outcome
//   destroy                      destroys the browser component
//   quit
// The page can ask for the same from its side, through two listeners:
//   "ECHO_EVENT" <payload>       answered at once with the script
//                                window.__echoed && window.__echoed('<payload JSON>')
//   "SEND_SCRIPTS" {count, padding, each}   as the "scripts" command
// With --fixtures DIR, paths under "/fixtures/" are files of DIR.

#include "pagechannel/host/ResourceProvider.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace
{
void report(const juce::String& line)
{
    std::printf("%s\n", line.toRawUTF8());
    std::fflush(stdout);
}

std::optional<juce::WebBrowserComponent::Resource> fixture(const juce::File& folder,
                                                           const juce::String& path)
{
    const auto relative = path.fromFirstOccurrenceOf("/fixtures/", false, false)
                              .upToFirstOccurrenceOf("?", false, false);
    const auto file = folder.getChildFile(relative);
    if (relative.contains("..") || !file.isAChildOf(folder) || !file.existsAsFile())
        return std::nullopt;
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    const auto* bytes = static_cast<const std::byte*>(block.getData());
    return juce::WebBrowserComponent::Resource{
        {bytes, bytes + block.getSize()},
        getMimeForExtension(file.getFileExtension().trimCharactersAtStart("."))};
}

struct PageRequests
{
    std::function<void(const juce::var&)> echo;
    std::function<void(int count, int padding, int each)> scripts;
};

juce::WebBrowserComponent::Options harnessOptions(const juce::File& fixtures,
                                                  const PageRequests& requests)
{
    auto reportEvent = [](const char* id)
    {
        return [id](juce::var payload)
        { report(juce::String("event ") + id + " " + juce::JSON::toString(payload, true)); };
    };
    auto options =
        juce::WebBrowserComponent::Options{}
            .withBackend(juce::WebBrowserComponent::Options::Backend::webview2)
            .withNativeIntegrationEnabled()
            .withResourceProvider(
                [fixtures](const juce::String& path)
                {
                    if (fixtures.isDirectory() && path.startsWith("/fixtures/"))
                        return fixture(fixtures, path);
                    return getResource(path);
                })
            .withNativeFunction("echo", [](const juce::Array<juce::var>& args, auto completion)
                                { completion(juce::var(args)); })
            .withNativeFunction("never", [](const juce::Array<juce::var>&, auto) {});
    for (const char* id : {"REACT_READY", "TEST_EVENT", "EARLY_EVENT"})
        options = options.withEventListener(id, reportEvent(id));
    return options.withEventListener("ECHO_EVENT", requests.echo)
        .withEventListener(
            "SEND_SCRIPTS", [requests](juce::var request)
            { requests.scripts(request["count"], request["padding"], request["each"]); });
}

juce::String scriptNumber(int index, int count, int padding, int each)
{
    auto script = "(window.__order = window.__order || []).push(" + juce::String(index) + ");";
    const auto pad = index == count / 2 ? padding : each;
    if (pad > 0)
        script << "void '" << juce::String::repeatedString("x", pad) << "';";
    return script;
}

void reportOutcome(juce::WebBrowserComponent::EvaluationResult result)
{
    if (const auto* value = result.getResult())
        return report("result " + juce::JSON::toString(*value, true));
    report("error " + juce::String((int)result.getError()->type) + " " +
           result.getError()->message);
}

class Harness
{
public:
    explicit Harness(const juce::File& fixtures)
        : browser(std::make_unique<juce::WebBrowserComponent>(
              harnessOptions(fixtures, {[this](const juce::var& payload) { echo(payload); },
                                        [this](int count, int padding, int each)
                                        { sendScripts(count, padding, each); }})))
    {
        browser->goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
    }

    // Message thread.
    void command(const juce::String& line)
    {
        const auto verb = line.upToFirstOccurrenceOf(" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf(" ", false, false);
        if (verb == "quit")
            return juce::MessageManager::getInstance()->stopDispatchLoop();
        if (verb == "destroy")
        {
            browser.reset();
            return report("destroyed");
        }
        if (browser == nullptr)
            return;
        if (verb == "scripts")
        {
            const auto numbers = juce::StringArray::fromTokens(rest, false);
            sendScripts(numbers[0].getIntValue(), numbers[1].getIntValue(),
                        numbers[2].getIntValue());
        }
        else if (verb == "emit")
            browser->emitEventIfBrowserIsVisible(
                rest.upToFirstOccurrenceOf(" ", false, false),
                juce::JSON::parse(rest.fromFirstOccurrenceOf(" ", false, false)));
        else if (verb == "eval")
            browser->evaluateJavascript(rest, reportOutcome);
    }

private:
    void sendScripts(int count, int padding, int each)
    {
        for (int i = 0; i < count; ++i)
            browser->evaluateJavascript(scriptNumber(i, count, padding, each));
    }

    void echo(const juce::var& payload)
    {
        browser->evaluateJavascript(guardedWindowCall("__echoed", json_text::toString(payload)));
    }

    std::unique_ptr<juce::WebBrowserComponent> browser;
};

Harness* activeHarness = nullptr;

void commandForHarness(const juce::String& line)
{
    if (activeHarness != nullptr)
        activeHarness->command(line);
}
} // namespace

int main(int argc, char** argv)
{
    juce::File fixtures;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--fixtures")
            fixtures = juce::File(juce::String(argv[i + 1]));

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto harness = std::make_unique<Harness>(fixtures);
    activeHarness = harness.get();

    std::thread input(
        []
        {
            std::string line;
            while (std::getline(std::cin, line))
                juce::MessageManager::callAsync([text = juce::String(line)]
                                                { commandForHarness(text); });
            juce::MessageManager::callAsync([] { commandForHarness("quit"); });
        });
    input.detach();
    juce::MessageManager::getInstance()->runDispatchLoop();
    activeHarness = nullptr;
    harness.reset();
    return 0;
}
