/*
 * Finds a theme's colour text and packs it into the integer REAPER keeps for a track;
 * setTrackColour does the packing through trackColourValue.
 */
#include "extension/slots/ThemeColour.h"
#include "foundation/shared/Identifiers.h"

#include "foundation/host/ReaperApi.h"

namespace
{
constexpr int customColourFlag = 0x1000000;

int hexPair(const juce::String& digits, int start)
{
    return digits.substring(start, start + 2).getHexValue32();
}
} // namespace

juce::String getThemeColour(const std::map<juce::String, juce::var>& themes,
                            const juce::String& themeId)
{
    // An unknown theme gives grey, while a record without a colour gives empty text, on which slot
    // track creation leaves the track uncoloured.
    const auto found = themes.find(themeId);
    if (found == themes.end())
        return "#888888";
    return found->second.getProperty(IDs::color, juce::var()).toString();
}

int trackColourValue(const juce::String& colour)
{
    const auto digits = colour.startsWith("#") ? colour.substring(1) : colour;
    // Red is the lowest byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023, and 16810239 with the
    // flag.
    return hexPair(digits, 0) + hexPair(digits, 2) * 256 + hexPair(digits, 4) * 65536 +
           customColourFlag;
}

void setTrackColour(MediaTrack* track, const juce::String& colour)
{
    if (track != nullptr && ReaperApi::SetMediaTrackInfo_Value)
        ReaperApi::SetMediaTrackInfo_Value(track, "I_CUSTOMCOLOR", trackColourValue(colour));
}
