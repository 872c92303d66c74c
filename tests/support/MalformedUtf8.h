#pragma once

// Texts as REAPER may hand them over, with the text the plug-in reads from
// each. All but the last are malformed UTF-8 whose decoded characters need
// fewer bytes than the text has (the texts that make a byte-for-byte copy
// overrun the room JUCE sizes from the decoding): a stray continuation byte
// decodes as the end of the text, an overlong form as the ASCII letter it
// spells, a 4-byte character cut short as a control character. The last is
// valid and comes back byte for byte.

#include <string>
#include <vector>

struct ReaperTextCase
{
    std::string bytes;
    std::string text;
};

inline const std::vector<ReaperTextCase>& reaperTextCases()
{
    static const std::vector<ReaperTextCase> cases = {
        {"Gain\x80 and the rest", "Gain"},
        {"\xC1\x8DIDI Ch", "MIDI Ch"},
        {"\xC1\x8Dix", "Mix"},
        {"Pan \xF0\x9F", "Pan \x1F"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC"},
    };
    return cases;
}
