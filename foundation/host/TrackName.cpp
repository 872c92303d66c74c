/*
 * Reads and writes track names through a buffer of one fixed size. A name to be written is first
 * cut by utf8Prefix to what the buffer holds, and storedTrackName exposes that same cut without
 * touching the track.
 */
#include "foundation/host/TrackName.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <cstring>

namespace
{
constexpr int nameBufferSize = 256;
} // namespace

juce::String utf8Prefix(const juce::String& text, int maxBytes)
{
    auto end = text.getCharPointer();
    const auto start = end;
    int bytes = 0;
    while (!end.isEmpty())
    {
        const auto size = static_cast<int>(juce::CharPointer_UTF8::getBytesRequiredFor(*end));
        // The limit is tested before the character is taken: with 4 bytes allowed, "abcé" ends as
        // "abc", since 3 + 2 exceeds 4.
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        ++end;
    }
    return juce::String(start, end);
}

juce::String storedTrackName(const juce::String& name)
{
    return utf8Prefix(name, nameBufferSize - 1);
}

juce::String readTrackName(MediaTrack* track)
{
    if (track == nullptr || !ReaperApi::GetSetMediaTrackInfo_String)
        return {};
    char buffer[nameBufferSize] = {};
    if (!ReaperApi::GetSetMediaTrackInfo_String(track, "P_NAME", buffer, false))
        return {};
    return textFromReaperBuffer(buffer, nameBufferSize);
}

void setTrackName(MediaTrack* track, const juce::String& name)
{
    if (track == nullptr || !ReaperApi::GetSetMediaTrackInfo_String)
        return;
    char buffer[nameBufferSize] = {};
    const auto text = storedTrackName(name);
    // At most 255 bytes go into the zeroed 256-byte buffer, so a terminating zero always remains.
    std::memcpy(buffer, text.toRawUTF8(), text.getNumBytesAsUTF8());
    ReaperApi::GetSetMediaTrackInfo_String(track, "P_NAME", buffer, true);
}
