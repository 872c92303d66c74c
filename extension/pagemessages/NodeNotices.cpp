/*
 * Describes a newly added node to the page as JSON. nodeAddedJson writes the common keys,
 * addKindKeys adds those that depend on the id's prefix, and the result is wrapped in a script
 * that sendNodeAdded runs. The tree is only read.
 */
#include "extension/pagemessages/NodeNotices.h"

#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "modulation/modulators/ModulatorProps.h"

namespace
{

juce::var anchorsOf(const juce::ValueTree& props)
{
    juce::Array<juce::var> anchors;
    for (const auto& child : props)
    {
        // Props can have children of other kinds, which must not reach the page as curve points.
        if (!isCurveAnchor(child))
            continue;
        auto* anchor = new juce::DynamicObject();
        anchor->setProperty("x", (double)child["x"]);
        anchor->setProperty("y", (double)child["y"]);
        anchor->setProperty("tension", (double)child["tension"]);
        anchors.add(juce::var(anchor));
    }
    return anchors;
}

// The "type" key and the keys that go with it.
void addKindKeys(juce::DynamicObject& object, const juce::ValueTree& node)
{
    // The id's prefix alone decides the kind; an id with none of the four prefixes gets no "type"
    // key.
    const auto id = node[IDs::id].toString();
    if (id.startsWith("macro"))
    {
        object.setProperty("type", "macro");
        object.setProperty("value", (double)node[IDs::Value]);
        object.setProperty("color", node[IDs::Color].toString());
    }
    else if (id.startsWith("control"))
    {
        object.setProperty("type", "control");
    }
    else if (id.startsWith("lfo"))
    {
        object.setProperty("type", "lfoDrawer");
        const auto props = node.getChildWithName(IDs::Props);
        // Without Props the key is left out; Props without curve points gives an empty array.
        if (props.isValid())
            object.setProperty("anchors", anchorsOf(props));
    }
    else if (id.startsWith("knob"))
    {
        object.setProperty("type", "knob");
        // A knob's parameter id is the node's tree type name, not a property, and its value comes
        // from BaseValue where a macro's comes from Value.
        object.setProperty("paramId", node.getType().toString());
        object.setProperty("value", (double)node[IDs::BaseValue]);
    }
}
} // namespace

juce::String nodeAddedJson(const juce::ValueTree& node)
{
    auto* object = new juce::DynamicObject();
    // Holds a reference from the start, so the object lives through addKindKeys and is freed after
    // the text is made.
    const juce::var holder(object);
    object->setProperty("id", node[IDs::id].toString());
    // The cast drops a fraction: a stored 12.7 is sent as 12.
    object->setProperty("x", (int)node[IDs::X]);
    object->setProperty("y", (int)node[IDs::Y]);
    object->setProperty("label", node[IDs::Text].toString());
    object->setProperty("theme", node[IDs::theme].toString());
    addKindKeys(*object, node);
    return json_text::toString(holder);
}

juce::String nodeAddedScript(const juce::ValueTree& node)
{
    return guardedWindowCall("handleNodeAdded", nodeAddedJson(node));
}

void sendNodeAdded(PageUpdateBatch& pageUpdates, const juce::ValueTree& node)
{
    evaluateInPage(pageUpdates.webView, nodeAddedScript(node));
}
