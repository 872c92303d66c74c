#include "handlers/selftest/SelfTestEvents.h"

#include "extension/instance/Extension.h"
#include "handlers/selftest/JSFXSafetyTestRunner.h"

#include <memory>
#include <vector>

namespace page_events
{
void onRunJsfxTests(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"ticksBetween"}))
        return;
    std::vector<int> tests;
    if (const auto* ids = readValue(payload, "selectedTests").getArray())
        for (const auto& id : *ids)
            tests.push_back(static_cast<int>(id));

    auto runner =
        std::make_unique<JSFXSafetyTestRunner>(context.extension, readInt(payload, "ticksBetween"),
                                               readBool(payload, "liveUI"), std::move(tests));
    // A run still going ends quietly: no results, and what it made goes.
    if (auto& previous = context.extension.testRunner; previous != nullptr)
    {
        previous->abandon();
        previous.reset();
    }
    auto& started = *runner;
    context.extension.testRunner = std::move(runner);
    const int count = static_cast<int>(readValue(payload, "selectedTests").size());
    started.logTest(51, "=== JSFX Safety Tests (ticks: " + juce::String(started.getTicksBetween()) +
                            ", liveUI: " + (readBool(payload, "liveUI") ? "on" : "off") +
                            ", tests: " + juce::String(count) + ") ===");
}
} // namespace page_events
