#pragma once

// Reading XML text that comes from outside (a saved state, a patch file,
// a preset, the settings file) without letting it exhaust the stack or memory.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string>
#include <string_view>

namespace safe_xml
{
// The document element of UTF-8 text, or null when refused: empty text, text
// that is not UTF-8, does not end with a tag (cut short), holds a document
// type declaration, nests elements deeper than `maxDepth`, or does not parse
// as one XML document.
std::unique_ptr<juce::XmlElement> parse(std::string_view text, int maxDepth);

// A file's bytes as the text the framework's parser reads from a file: the
// bytes after a UTF-8 byte order mark, UTF-16 that starts with its byte
// order mark converted to UTF-8, any other bytes as they are.
std::string textOfFile(std::string_view bytes);

// The document element of the file's text (textOfFile) as parse() reads it;
// null when the file is not read (see readRegularFile) or its text is
// refused.
std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, int maxDepth);

// True when every attribute of the element and its descendants makes one
// tree property of its own: no two attributes for one property (such as
// "Data" and "base64:Data"), and a raw-bytes attribute ("base64:" + name)
// only with a byte count that is a plain number within the size of its
// data. Check this before juce::ValueTree::fromXml.
bool attributesAreSound(const juce::XmlElement& element);

// The tree of a sound element (see attributesAreSound), as
// juce::ValueTree::fromXml makes it, except that a raw-bytes attribute of no
// bytes ("base64:Data" holding "0.") is left out, so that the property reads
// as absent (as empty): the framework compares two empty blocks by calling
// memcmp with null pointers, which a later change or comparison of the
// property would do.
juce::ValueTree treeOf(const juce::XmlElement& element);
} // namespace safe_xml
