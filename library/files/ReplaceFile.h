#pragma once

#include <juce_core/juce_core.h>

// Writes `text` (as UTF-8, without byte-order mark) as the whole new content
// of `file`: first into a hidden
// temporary file beside it, then, only when every byte was written, moved
// over the file in one step. A failed write leaves the file as it was, so a
// crash or a full disk never leaves half a file behind. The folder must
// exist. Returns whether the file now holds the text.
bool replaceFileContent(const juce::File& file, const juce::String& text);
