// What the timer-side modulation queued during the tick: tree writes, and
// values, display texts and editor properties for the page.

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"
#include "webview/protocol/PageUpdateBatch.h"
#include "webview/host/WebView.h"
#include "plugin/shared/Identifiers.h"
#include "modulation/graph/GraphTreeNames.h"

#include <algorithm>

#include <cmath>

namespace
{

// The first binding of each node id. Every knob and macro pushes a value on
// every tick, so a search per push would cost the square of the node count;
// the map is kept while the bindings stay the same ones.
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
    for (const auto* binding : source)
        manager.bindingsById.emplace(GraphTreeNames::idOf(binding->tree), binding);
}

// The binding of a node id, or null. A binding made at the address of one
// that went, or a tree whose id changed, is caught by looking again.
const ModulationNodeBinding* bindingOf(ParamLinkManager& manager, const juce::String& id)
{
    refreshBindingsById(manager);
    auto found = manager.bindingsById.find(id);
    if (found == manager.bindingsById.end() || GraphTreeNames::idOf(found->second->tree) != id)
    {
        manager.bindingsByIdSource.clear();
        refreshBindingsById(manager);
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
    for (auto& push : manager.valuePushes)
    {
        const auto* binding = bindingOf(manager, push.id);
        if (binding != nullptr)
            push.text = binding->formatValue(push.value);
        if (push.modulated >= 0.0)
        {
            pageUpdates.modDepths.set(push.id, push.modulated - push.value);
            if (binding != nullptr)
                if (const auto modulatedText = binding->formatValue(push.modulated);
                    modulatedText.isNotEmpty())
                    pageUpdates.modulatedDisplayValues.set(push.id, modulatedText);
        }
        pageUpdates.values.set(push.id, push.value);
        if (binding != nullptr)
            pageUpdates.displayValues.set(push.id, push.text);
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
