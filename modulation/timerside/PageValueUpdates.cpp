// What the timer-side modulation queued during the tick: tree writes, and
// values, display texts and editor properties for the page.

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"
#include "webview/protocol/PageUpdateBatch.h"
#include "webview/host/WebView.h"
#include "plugin/shared/Identifiers.h"

#include <cmath>
#include <unordered_map>

namespace
{

// The first binding of each node id. Built per tick: every knob and macro
// pushes a value on every tick, so a search per push would cost the square
// of the node count.
std::unordered_map<juce::String, const ModulationNodeBinding*>
bindingsById(const ParamLinkManager& manager)
{
    std::unordered_map<juce::String, const ModulationNodeBinding*> byId;
    byId.reserve((size_t)manager.bindings.size());
    for (const auto* binding : manager.bindings)
        byId.emplace(binding->tree[IDs::id].toString(), binding);
    return byId;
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
    const auto byId = bindingsById(manager);
    for (auto& push : manager.valuePushes)
    {
        const auto found = byId.find(push.id);
        const auto* binding = found != byId.end() ? found->second : nullptr;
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
