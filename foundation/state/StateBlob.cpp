/*
 * Writes a state tree as a framed XML block and reads such a block back. Both directions share the
 * magic number and the 8-byte header. Reading narrows in steps: the frame yields a view of the
 * text, the text is parsed, and the element is checked before it becomes a tree.
 */
#include "foundation/state/StateBlob.h"

#include "foundation/state/SafeXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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
    // For a size of 108 and a declared length of 500, 100 bytes are available, so the view covers
    // 100. The size check above keeps this subtraction positive.
    const auto available = static_cast<std::size_t>(size) - headerSize;
    const auto length = std::min(static_cast<std::size_t>(declared), available);
    const char* text = bytes + headerSize;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
    return {text, zero != nullptr ? static_cast<std::size_t>(zero - text) : length};
}

} // namespace

namespace state_blob
{
void write(const juce::ValueTree& root, juce::MemoryBlock& destination)
{
    const auto xml = root.createCopy().createXml();
    destination.reset();
    {
        // The stream must be destroyed before the size is taken below: it grows the block ahead of
        // need and trims it to the written bytes only on closing.
        juce::MemoryOutputStream out(destination, false);
        out.writeInt(static_cast<int>(magic));
        // Holds the place of the length, which is known only once the XML is written. An invalid
        // root writes no XML, so the length stays 0 and read() refuses the blob.
        out.writeInt(0);
        if (xml != nullptr)
            xml->writeTo(out, juce::XmlElement::TextFormat());
        out.writeByte(0);
    }
    const auto length = static_cast<juce::uint32>(destination.getSize() - headerSize - 1);
    // copyFrom copies raw memory, so the byte order is settled here, while writeInt above does
    // that itself.
    const auto stored = juce::ByteOrder::swapIfBigEndian(length);
    destination.copyFrom(&stored, 4, sizeof(stored));
}

juce::ValueTree read(const void* data, int size, const juce::Identifier& rootType)
{
    if (data == nullptr)
        return {};
    const auto xml = safe_xml::parse(xmlTextOf(static_cast<const char*>(data), size),
                                     state_blob::maxElementDepth);
    if (xml == nullptr || xml->getTagName() != rootType.toString() ||
        !safe_xml::attributesAreSound(*xml))
        return {};
    return safe_xml::treeOf(*xml);
}
} // namespace state_blob
