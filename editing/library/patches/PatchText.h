#pragma once

// Reading patch text, which comes from outside (patch files may be shared
// between users): the text must be a whole XML document, and every value
// that loading computes with must be a number. Message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

struct PatchReading
{
    // The patch tree; invalid when the text was refused.
    juce::ValueTree patch;
    // Why the text was refused, for the user; empty when it was read.
    juce::String error;
};

// The patch tree of `text`, or the reason it is refused: not an XML document
// (or one nested too deeply, with a document type declaration, or with two
// attributes for one property); a copy in "PatchMacros", "PatchParams" or
// "PatchComments" without its "_originalTag" type; or a position, origin,
// track, effect, item or track record value that is not a finite number
// ("Track", "FX", "Item", "origIndex" and "nestLevel" within 32-bit range).
// Absent values are fine: they read as the loader's defaults. Any other
// number property that does not read as a finite number (such as a link's
// "ModDepth" of "nan") is left out of the tree, and so reads as absent; an
// LFO's grid sizes are held to their range (see boundStoredNumbers).
PatchReading readPatchText(const juce::String& text);

// The number a property holds (a number, or text that is one whole finite
// decimal number); nothing for anything else.
std::optional<double> patchNumber(const juce::var& value);

// A property read as an integer (truncated toward zero), or `absent` when
// the node lacks it. readPatchText has checked the values it reads this way.
int patchInt(const juce::ValueTree& node, const juce::Identifier& property, int absent);

// A property read as a number, or 0 when the node lacks it.
double patchDouble(const juce::ValueTree& node, const juce::Identifier& property);
