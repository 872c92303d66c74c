#include "foundation/state/SafeXml.h"

#include "foundation/files/ReadFile.h"
#include "foundation/state/XmlShapeCheck.h"

#include <unordered_set>

namespace
{
// The parser accepts a document whose last closing tag was cut short; a
// whole document ends with the '>' of its element (then perhaps white space).
bool endsWithATag(std::string_view text)
{
    const auto last = text.find_last_not_of(" \t\r\n");
    return last != std::string_view::npos && text[last] == '>';
}

const juce::String rawBytesPrefix{"base64:"};

// A raw-bytes attribute ("base64:" + name) holds "<byte count>.<data>", and
// the count alone sizes the block the framework allocates: it must be a
// plain number no larger than the data (one byte per character is already
// generous), or a few bytes of blob could ask for gigabytes. Without its
// dot the framework would keep the value as a text property named with the
// prefix, which the next save writes under the same name as raw bytes.
bool isBoundedRawBytes(const juce::String& value)
{
    const int dot = value.indexOfChar('.');
    const auto count = value.substring(0, dot);
    return dot > 0 && count.length() <= 9 && count.containsOnly("0123456789") &&
           count.getIntValue() <= value.length() - dot - 1;
}

// Removes each raw-bytes property of no bytes from the tree and its
// descendants.
void removeEmptyRawBytes(juce::ValueTree tree)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName(i);
        if (const auto* bytes = tree[name].getBinaryData(); bytes != nullptr && bytes->isEmpty())
            tree.removeProperty(name, nullptr);
    }
    for (auto child : tree)
        removeEmptyRawBytes(child);
}
} // namespace

namespace safe_xml
{
// Each attribute must make one property of its own: two attributes naming
// the same property (such as "Data" and "base64:Data") would both be kept,
// and the next save would write only one of them.
bool attributesAreSound(const juce::XmlElement& element)
{
    std::unordered_set<juce::String> properties;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        auto name = element.getAttributeName(i);
        if (name.startsWith(rawBytesPrefix))
        {
            if (!isBoundedRawBytes(element.getAttributeValue(i)))
                return false;
            name = name.substring(rawBytesPrefix.length());
        }
        if (!properties.insert(name).second)
            return false;
    }
    for (const auto* child : element.getChildIterator())
        if (!attributesAreSound(*child))
            return false;
    return true;
}

juce::ValueTree treeOf(const juce::XmlElement& element)
{
    auto tree = juce::ValueTree::fromXml(element);
    removeEmptyRawBytes(tree);
    return tree;
}

std::unique_ptr<juce::XmlElement> parse(std::string_view text, int maxDepth)
{
    if (text.empty())
        return {};
    const auto length = static_cast<int>(text.size());
    if (!juce::CharPointer_UTF8::isValidString(text.data(), length))
        return {};
    if (!endsWithATag(text) || !xmlShapeIsSafe(text.data(), text.size(), maxDepth))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text.data(), length));
}

std::string textOfFile(std::string_view bytes)
{
    const auto* data = bytes.data();
    if (bytes.size() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data) ||
                              juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data)))
    {
        // As the framework converts it: with a zero byte after the content,
        // so that an odd last byte makes a character of its own.
        std::string terminated(bytes);
        terminated.push_back('\0');
        const auto text =
            juce::String::createStringFromData(terminated.data(), (int)terminated.size());
        return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
    }
    if (bytes.size() >= 3 && juce::CharPointer_UTF8::isByteOrderMark(data))
        bytes.remove_prefix(3);
    return std::string(bytes);
}

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, int maxDepth)
{
    const auto bytes = readRegularFile(file);
    if (!bytes)
        return {};
    return parse(textOfFile({static_cast<const char*>(bytes->getData()), bytes->getSize()}),
                 maxDepth);
}
} // namespace safe_xml
