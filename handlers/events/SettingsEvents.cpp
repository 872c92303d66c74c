/*
 * Writes settings sent by the page into the state tree. Link handlers read the link's id from the
 * payload and pass a small writer to one shared walk, which applies it to every matching entry
 * under the macros. Node settings, macro colours and the editor's theme instead go straight to a
 * single tree node. These writes can be undone, except for a link's range, which bypasses the undo
 * manager. Number checks come before the write, so a rejected payload changes nothing.
 */
#include "handlers/events/SettingsEvents.h"

#include "handlers/events/ThemePropagation.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"

namespace page_events
{
namespace
{
// Every entry of the link `id` under "Macros": each child that has the id,
// followed by its own children that have it, child by child.
template <typename Write>
void forEachLinkEntry(EventContext& context, const juce::var& payload, Write&& write)
{
    const auto macros = context.group(IDs::Macros);
    if (!macros.isValid())
        return;
    // Ids are compared as text, so a number 7 in the tree matches "7".
    const auto id = readText(payload, "id");
    for (auto node : macros)
    {
        if (node["id"].toString() == id)
            write(node);
        // Runs whether or not the parent matched, and goes no deeper than this level. The writers
        // only set properties; adding or removing children from one would disturb these loops.
        for (auto child : node)
            if (child["id"].toString() == id)
                write(child);
    }
}
} // namespace

void onControlRangeChanged(EventContext& context, const juce::var& payload)
{
    // Checked in single precision because the bounds are compared as floats below: 1e39 is finite
    // as a double but not as a float.
    if (!numbersAreFinite(context, payload, {"rangeMin", "rangeMax"}, NumberPrecision::single))
        return;
    context.beginUnnamedTransaction();
    const auto& rangeMin = readValue(payload, "rangeMin");
    const auto& rangeMax = readValue(payload, "rangeMax");
    // Without undo: a differing bound is stored at once and the tree's
    // listeners pass the new range on to the page.
    const auto update =
        [](juce::ValueTree entry, const juce::Identifier& bound, const juce::var& value)
    {
        const auto stored = static_cast<float>(static_cast<double>(entry[bound]));
        const auto wanted = static_cast<float>(static_cast<double>(value));
        // Comparing floats keeps a mere rounding difference, such as 0.1 against 0.1f, from
        // counting as a change and waking the listeners. Written as a negated equality, it also
        // replaces a stored NaN.
        if (!(stored == wanted))
            entry.setProperty(bound, value, nullptr);
    };
    forEachLinkEntry(context, payload,
                     [&](juce::ValueTree entry)
                     {
                         // Each bound notifies listeners on its own: going from 0..0.2 to 0.5..1,
                         // they first see a minimum of 0.5 with the old maximum of 0.2.
                         update(entry, IDs::Min, rangeMin);
                         update(entry, IDs::Max, rangeMax);
                     });
}

void onControlSkewChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"skew"}))
        return;
    beginGestureWrite(context);
    const auto& skew = readValue(payload, "skew");
    forEachLinkEntry(context, payload,
                     [&](juce::ValueTree entry)
                     { entry.setProperty(IDs::Skew, skew, &context.undoManager); });
}

void onControlModDepthChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"modDepth"}))
        return;
    beginGestureWrite(context);
    const auto depth = readNumber(payload, "modDepth");
    forEachLinkEntry(context, payload,
                     [&](juce::ValueTree entry)
                     { entry.setProperty(IDs::ModDepth, depth, &context.undoManager); });
}

void onControlSettingChanged(EventContext& context, const juce::var& payload)
{
    context.beginUnnamedTransaction();
    const auto key = readText(payload, "key");
    // Whatever is neither "Bypass" nor "Bipolar" is written as the direction, so a new key needs
    // its own case here.
    const auto& property = key == "Bypass"    ? IDs::Bypass
                           : key == "Bipolar" ? IDs::Bipolar
                                              : IDs::Direction;
    const auto& value = readValue(payload, "value");
    forEachLinkEntry(context, payload,
                     [&](juce::ValueTree entry)
                     { entry.setProperty(property, value, &context.undoManager); });
}

void onNodeSettingChanged(EventContext& context, const juce::var& payload)
{
    const auto id = readText(payload, "id");
    auto node = context.findParam(id);
    // Params are searched first, so an id found there never reaches the macros.
    if (!node.isValid())
        node = context.findMacro(id);
    const auto key = readText(payload, "key");
    // A name that cannot be an XML attribute would make the saved state
    // unreadable.
    if (!node.isValid() || !juce::XmlElement::isValidXmlName(key))
        return;
    // A setting kept as a number must be a finite one; others may be text.
    if (isNumberProperty(key) && !numbersAreFinite(context, payload, {"value"}))
        return;
    // No transaction is begun here, so the write joins the undo step in progress.
    node.setProperty(key, readValue(payload, "value"), &context.undoManager);
}

void onMacroColorChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"idx"}))
        return;
    context.beginNamedTransaction("Macro Color Change");
    const auto macros = context.group(IDs::Macros);
    const auto idx = readInt(payload, "idx");
    // The index is a position among the macros, not an id: with three of them 0 to 2 pass. A
    // missing group has no children, so every index stops here.
    if (idx < 0 || idx >= macros.getNumChildren())
        return;
    macros.getChild(idx).setProperty(IDs::Color, readValue(payload, "color"), &context.undoManager);
}

void onThemeChanged(EventContext& context, const juce::var& payload)
{
    const auto theme = readText(payload, "theme");
    context.beginNamedTransaction("Theme Change");
    context.root.setProperty(IDs::theme, theme, &context.undoManager);
    // Comes after the property is set, so the refresh works from the new theme.
    context.fullRefresh("propagateMainTheme");
}

void onNodeThemeChanged(EventContext& context, const juce::var& payload)
{
    nodeThemeChanged(context, payload);
}
} // namespace page_events
