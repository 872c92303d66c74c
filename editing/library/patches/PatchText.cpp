/*
 * Turns patch text into a value tree that loading can compute with, or into a reason for refusing
 * it. The text goes through XML parsing, an attribute check, conversion to a tree and checkPatch,
 * and the first step that fails ends the reading with an invalid tree and a message. The checks
 * and the later reads through patchInt and patchDouble share patchNumber, so a value accepted here
 * converts the same way when nodes are imported.
 */
#include "editing/library/patches/PatchText.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"
#include "foundation/state/SafeXml.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
// Copies nest a node, its link entries and its curve points a few levels
// below the patch's own three; anything deeper is not a patch.
constexpr int maxPatchDepth = 64;

bool isInt32(double v)
{
    // The limits are open and one wider than int because patchInt truncates toward zero:
    // 2147483647.9 still becomes 2147483647, while 2147483648 is refused.
    return v > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
           v < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

juce::String describe(const juce::ValueTree& node, const juce::Identifier& property)
{
    return "\"" + property.toString() + "\" of " + node.getType().toString();
}

// The reason `node` is refused, or empty text.
juce::String checkNumbers(const juce::ValueTree& node,
                          std::initializer_list<juce::Identifier> numbers,
                          std::initializer_list<juce::Identifier> integers = {})
{
    for (const auto& property : numbers)
        if (node.hasProperty(property) && !patchNumber(node[property]))
            return describe(node, property) + " is not a number";
    for (const auto& property : integers)
    {
        if (!node.hasProperty(property))
            continue;
        const auto value = patchNumber(node[property]);
        if (!value || !isInt32(*value))
            return describe(node, property) + " is not a whole number in range";
    }
    return {};
}

juce::String checkCopy(const juce::ValueTree& copy)
{
    const auto tag = copy[IDs::originalTag].toString();
    // The tag can become the type of the imported node, alone or with a number after it, so it
    // must be a name XML accepts. An absent tag reads as empty text and fails here too.
    if (!juce::XmlElement::isValidXmlName(tag))
        return copy.getType().toString() + " has no valid \"_originalTag\"";
    return checkNumbers(copy, {IDs::X, IDs::Y}, {IDs::Track, IDs::FX, IDs::Item});
}

juce::String checkPatch(const juce::ValueTree& patch)
{
    if (auto error = checkNumbers(patch, {IDs::originX, IDs::originY}); error.isNotEmpty())
        return error;
    for (const auto& copy : patch.getChildWithName(IDs::PatchMacros))
    {
        if (auto error = checkCopy(copy); error.isNotEmpty())
            return error;
        for (const auto& entry : copy)
            if (auto error = checkNumbers(entry, {IDs::X, IDs::Y}); error.isNotEmpty())
                return error;
    }
    for (const auto& group : {IDs::PatchParams, IDs::PatchComments})
        for (const auto& copy : patch.getChildWithName(group))
            if (auto error = checkCopy(copy); error.isNotEmpty())
                return error;
    for (const auto& record : patch.getChildWithName(IDs::PatchTracks))
        if (auto error = checkNumbers(record, {}, {IDs::origIndex, IDs::nestLevel});
            error.isNotEmpty())
            return error;
    return {};
}
} // namespace

std::optional<double> patchNumber(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = static_cast<double>(value);
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    const auto text = value.toString().trim().toStdString();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12abc" gives nothing, and the finite test turns away
    // "nan", "inf" and an overflow such as "1e999".
    if (end != text.c_str() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

int patchInt(const juce::ValueTree& node, const juce::Identifier& property, int absent)
{
    if (!node.hasProperty(property))
        return absent;
    const auto value = patchNumber(node[property]);
    // A value that is present but unusable gives 0, not `absent`. The range test also keeps the
    // cast below defined.
    if (!value || !isInt32(*value))
        return 0;
    return static_cast<int>(*value);
}

double patchDouble(const juce::ValueTree& node, const juce::Identifier& property)
{
    return patchNumber(node[property]).value_or(0.0);
}

PatchReading readPatchText(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    const auto xml = safe_xml::parse(utf8, maxPatchDepth);
    if (xml == nullptr)
        return {{}, "the patch is not a readable XML document"};
    // A tree node holds one value per property name, so a repeated name has to be caught while the
    // XML is still at hand; the tree would no longer show it.
    if (!safe_xml::attributesAreSound(*xml))
        return {{}, "the patch names one property twice"};
    auto patch = safe_xml::treeOf(*xml);
    if (!patch.isValid())
        return {{}, "the patch is not a tree of nodes"};
    if (auto error = checkPatch(patch); error.isNotEmpty())
        return {{}, error};
    boundStoredNumbers(patch);
    return {patch, {}};
}
