#include "pagechannel/protocol/TreePageMessages.h"

#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace
{

juce::String callWithJson(const juce::String& function, juce::DynamicObject* object)
{
    return windowCall(function, json_text::toString(juce::var(object)));
}
} // namespace

juce::String rangeMessageScript(const juce::ValueTree& node)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("id", node[IDs::id]);
    object->setProperty("rangeMin", node[IDs::Min]);
    object->setProperty("rangeMax", node[IDs::Max]);
    return callWithJson("setRangeMinMax", object);
}

juce::String rateMessageScript(const juce::ValueTree& node, const juce::var& rate)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("id", node[IDs::id]);
    object->setProperty("rate", rate);
    return callWithJson("setLfoRate", object);
}
