#pragma once

// The plug-in's state blob: the framework's form for XML in a memory block.
//
//   offset 0      4 bytes  "VC2!" (0x21324356, little-endian)
//   offset 4      4 bytes  n, the length of the XML text (blob size - 9)
//   offset 8      n bytes  the XML text, UTF-8, with its declaration
//   offset 8 + n  1 byte   zero
//
// The XML is the state tree, one element per node named after its type, one
// attribute per property holding its text form. Every property therefore
// comes back as text: readers convert with the value's own conversions.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace state_blob
{
// Replaces `destination` with the blob of `root` (a deep copy is written, in
// the framework's default XML layout: CR LF line ends, indented children,
// attributes wrapped past 60 characters).
void write(const juce::ValueTree& root, juce::MemoryBlock& destination);

// The tree a blob holds, or an invalid tree when the blob is refused:
// - size 8 or less, another magic, or n not positive (as a signed number);
// - text (the first n bytes after offset 8, or as many as there are) that is
//   not UTF-8, does not end with a tag (cut short), holds a document type
//   declaration, nests elements deeper than maxElementDepth, or does not
//   parse as one XML document;
// - a document element other than `rootType`; an element with two attributes
//   for one property, or with a raw-bytes attribute ("base64:" + name) whose
//   byte count is not a plain number within the size of its data.
// Reads nothing outside [data, data + size).
juce::ValueTree read(const void* data, int size, const juce::Identifier& rootType);

// Deeper documents are refused before parsing: the parser and the tree copy
// recurse once per level, so unbounded nesting could exhaust the stack.
inline constexpr int maxElementDepth = 256;
} // namespace state_blob
