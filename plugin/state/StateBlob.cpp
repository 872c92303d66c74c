#include "plugin/state/StateBlob.h"

#include "plugin/state/XmlShapeCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!"
constexpr std::size_t headerSize = 8;

juce::uint32 littleEndianAt(const char* bytes)
{
    return juce::ByteOrder::littleEndianInt(bytes);
}

// The XML text of a blob: at most n bytes, at most what the blob holds, and
// never past a zero byte (the text's own end). Empty when refused.
std::string_view xmlTextOf(const char* bytes, int size)
{
    if (size <= static_cast<int>(headerSize) || littleEndianAt(bytes) != magic)
        return {};
    const auto declared = static_cast<juce::int32>(littleEndianAt(bytes + 4));
    if (declared <= 0)
        return {};
    const auto available = static_cast<std::size_t>(size) - headerSize;
    const auto length = std::min(static_cast<std::size_t>(declared), available);
    const char* text = bytes + headerSize;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
    return {text, zero != nullptr ? static_cast<std::size_t>(zero - text) : length};
}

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

std::unique_ptr<juce::XmlElement> parseDocument(std::string_view text)
{
    if (text.empty())
        return {};
    const auto length = static_cast<int>(text.size());
    if (!juce::CharPointer_UTF8::isValidString(text.data(), length))
        return {};
    if (!endsWithATag(text) ||
        !xmlShapeIsSafe(text.data(), text.size(), state_blob::maxElementDepth))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text.data(), length));
}
} // namespace

namespace state_blob
{
void write(const juce::ValueTree& root, juce::MemoryBlock& destination)
{
    const auto xml = root.createCopy().createXml();
    destination.reset();
    {
        juce::MemoryOutputStream out(destination, false);
        out.writeInt(static_cast<int>(magic));
        out.writeInt(0);
        if (xml != nullptr)
            xml->writeTo(out, juce::XmlElement::TextFormat());
        out.writeByte(0);
    }
    const auto length = static_cast<juce::uint32>(destination.getSize() - headerSize - 1);
    const auto stored = juce::ByteOrder::swapIfBigEndian(length);
    destination.copyFrom(&stored, 4, sizeof(stored));
}

juce::ValueTree read(const void* data, int size, const juce::Identifier& rootType)
{
    if (data == nullptr)
        return {};
    const auto xml = parseDocument(xmlTextOf(static_cast<const char*>(data), size));
    if (xml == nullptr || xml->getTagName() != rootType.toString() || !attributesAreSound(*xml))
        return {};
    return juce::ValueTree::fromXml(*xml);
}
} // namespace state_blob
