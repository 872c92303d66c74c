// What the timer-side modulation queued during the tick: tree writes, and
// values, display texts and editor properties for the page.

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/graph/GraphTreeNames.h"

#include <algorithm>
#include <utility>

#include <cmath>

namespace
{

// Every knob's texts are formatted again once in this many ticks, whether
// or not its value changed: a text that changes without its value (another
// unit, an effect that formats differently now) reaches the page that much
// later at most.
constexpr int textCheckTicks = 10;

// The first binding of each node id. Every knob and macro pushes a value on
// every tick, so a search per push would cost the square of the node count;
// the map is kept while the bindings stay the same ones. Each binding gets
// its turn to have its texts checked.
void refreshBindingsById(ParamLinkManager& manager)
{
    auto& source = manager.bindingsByIdSource;
    const auto& bindings = manager.bindings;
    if (source.size() == (size_t)bindings.size() &&
        std::equal(source.begin(), source.end(), bindings.begin()))
        return;
    source.assign(bindings.begin(), bindings.end());
    manager.bindingsById.clear();
    manager.bindingsById.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i)
    {
        source[i]->textCheckTurn = (int)(i % textCheckTicks);
        manager.bindingsById.emplace(GraphTreeNames::idOf(source[i]->tree), source[i]);
    }
}

// The binding of a node id, or null, from the map made for this tick's
// bindings. A tree whose id changed is caught by making the map again: for a
// wrong entry always, for a missing one once per tick (`mapRemade`), so that
// ids without a binding cost no more than one remake.
ModulationNodeBinding* bindingOf(ParamLinkManager& manager, const juce::String& id, bool& mapRemade)
{
    auto found = manager.bindingsById.find(id);
    const bool stale = found == manager.bindingsById.end()
                           ? !mapRemade
                           : GraphTreeNames::idOf(found->second->tree) != id;
    if (stale)
    {
        manager.bindingsByIdSource.clear();
        refreshBindingsById(manager);
        mapRemade = true;
        found = manager.bindingsById.find(id);
    }
    return found != manager.bindingsById.end() ? found->second : nullptr;
}

juce::String jsonText(const juce::String& text)
{
    std::string out;
    json_text::appendString(out, text);
    return juce::String::fromUTF8(out.data(), (int)out.size());
}

// Fixed notation with 6 decimals; null (valid JSON) for a value that is
// not finite.
juce::String jsonFixed(double value)
{
    return std::isfinite(value) ? juce::String(value, 6) : juce::String("null");
}
} // namespace

namespace timer_side_update
{
void applyTreeWrites(ParamLinkManager& manager)
{
    for (auto& write : manager.treeWrites)
        write.tree.setProperty(write.property, write.value, nullptr);
}

void addValuePushes(ParamLinkManager& manager, PageUpdateBatch& pageUpdates)
{
    if (manager.valuePushes.empty())
        return;
    refreshBindingsById(manager);
    const int turn =
        std::exchange(manager.textCheckTurn, (manager.textCheckTurn + 1) % textCheckTicks);
    bool mapRemade = false;
    for (auto& push : manager.valuePushes)
    {
        auto* binding = bindingOf(manager, push.id, mapRemade);
        const bool recheck = binding != nullptr && binding->textCheckTurn == turn;
        auto& pending = pageUpdates.pendingFor(push.id);
        if (binding != nullptr)
            push.text = binding->shownText(binding->shownBase, push.value, recheck);
        if (push.modulated >= 0.0)
        {
            pending.depth = push.modulated - push.value;
            if (binding != nullptr)
                if (const auto& modulatedText =
                        binding->shownText(binding->shownModulated, push.modulated, recheck);
                    modulatedText.isNotEmpty())
                    pending.modulatedText = modulatedText;
        }
        pending.value = push.value;
        if (binding != nullptr)
            pending.displayText = push.text;
    }
}

juce::String lfoPropScript(const LfoPropPush& push)
{
    const auto value = push.isText ? jsonText(push.text) : jsonFixed(push.value);
    const auto json = "{\"nodeId\":" + jsonText(push.nodeId) + ",\"prop\":" + jsonText(push.prop) +
                      ",\"val\":" + value + "}";
    return windowCall("handleLfoPropUpdate", json);
}

void sendLfoPropPushes(const ParamLinkManager& manager, PageUpdateBatch& pageUpdates)
{
    if (pageUpdates.webView == nullptr)
        return;
    for (const auto& push : manager.lfoPropPushes)
        evaluateInPage(pageUpdates.webView, lfoPropScript(push));
}
} // namespace timer_side_update
