/*
 * Turns the GUIDs of tracks, track FX and take FX into text, or compares them with such text. Each
 * public function first fetches the GUID pointer, null when the object or the bound REAPER
 * function is missing. Both paths then share one formatter, so a text made here matches the same
 * GUID later. The formatter fills a buffer on the stack; only the functions that return text build
 * a string from it.
 */
#include "foundation/host/GuidText.h"

#include "foundation/host/ReaperApi.h"

#include <cstring>

namespace
{
// The GUID text in a fixed buffer; empty (all NUL) for null.
struct GuidChars
{
    // The extra char keeps a NUL after the 32 digits, because the buffer is read as a C string.
    char text[guidTextLength + 1] = {};
};

GuidChars formatGuid(const GUID* guid)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    GuidChars out;
    if (guid == nullptr)
        return out;
    unsigned char bytes[sizeof(GUID)];
    std::memcpy(bytes, guid, sizeof(GUID));
    for (std::size_t i = 0; i < sizeof(GUID); ++i)
    {
        // High half first: byte 0x4F at index 1 puts '4' at 2 and 'F' at 3.
        out.text[2 * i] = digits[bytes[i] >> 4];
        out.text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

const GUID* trackGuid(MediaTrack* track)
{
    return track != nullptr && ReaperApi::GetTrackGUID ? ReaperApi::GetTrackGUID(track) : nullptr;
}

const GUID* trackFxGuid(MediaTrack* track, int fx)
{
    return track != nullptr && ReaperApi::TrackFX_GetFXGUID
               ? ReaperApi::TrackFX_GetFXGUID(track, fx)
               : nullptr;
}

const GUID* takeFxGuid(MediaItem_Take* take, int fx)
{
    return take != nullptr && ReaperApi::TakeFX_GetFXGUID ? ReaperApi::TakeFX_GetFXGUID(take, fx)
                                                          : nullptr;
}

bool matches(const GUID* guid, const juce::String& text)
{
    return std::strcmp(formatGuid(guid).text, text.toRawUTF8()) == 0;
}
} // namespace

juce::String guidHex(const GUID* guid)
{
    return juce::String(formatGuid(guid).text);
}

juce::String trackGuidHex(MediaTrack* track)
{
    return guidHex(trackGuid(track));
}

juce::String trackFxGuidHex(MediaTrack* track, int fx)
{
    return guidHex(trackFxGuid(track, fx));
}

juce::String takeFxGuidHex(MediaItem_Take* take, int fx)
{
    return guidHex(takeFxGuid(take, fx));
}

bool trackGuidMatches(MediaTrack* track, const juce::String& text)
{
    return matches(trackGuid(track), text);
}

bool trackFxGuidMatches(MediaTrack* track, int fx, const juce::String& text)
{
    return matches(trackFxGuid(track, fx), text);
}

bool takeFxGuidMatches(MediaItem_Take* take, int fx, const juce::String& text)
{
    return matches(takeFxGuid(take, fx), text);
}
