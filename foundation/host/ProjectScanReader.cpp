// Reading the REAPER project into a ProjectScan.

#include "foundation/host/GuidText.h"
#include "foundation/host/ProjectScan.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
constexpr int fxNameSize = 512;
constexpr int paramNameSize = 256;
constexpr int countSize = 32;
constexpr int containerItemSize = 4096;
constexpr int trackNameSize = 512;

// The REAPER functions that read one kind of FX chain: a track's or a take's.
template <typename Holder> struct ChainFunctions
{
    int (*count)(Holder*);
    bool (*name)(Holder*, int, char*, int);
    bool (*namedConfig)(Holder*, int, const char*, char*, int);
    int (*numParams)(Holder*, int);
    bool (*paramName)(Holder*, int, int, char*, int);
    juce::String (*guid)(Holder*, int);

    bool canWalk() const { return count != nullptr && name != nullptr && namedConfig != nullptr; }
    bool canReadParams() const { return numParams != nullptr && paramName != nullptr; }
};

ChainFunctions<MediaTrack> trackChain()
{
    return {ReaperApi::TrackFX_GetCount.get(),           ReaperApi::TrackFX_GetFXName.get(),
            ReaperApi::TrackFX_GetNamedConfigParm.get(), ReaperApi::TrackFX_GetNumParams.get(),
            ReaperApi::TrackFX_GetParamName.get(),       trackFxGuidHex};
}

ChainFunctions<MediaItem_Take> takeChain()
{
    return {ReaperApi::TakeFX_GetCount.get(),           ReaperApi::TakeFX_GetFXName.get(),
            ReaperApi::TakeFX_GetNamedConfigParm.get(), ReaperApi::TakeFX_GetNumParams.get(),
            ReaperApi::TakeFX_GetParamName.get(),       takeFxGuidHex};
}

// A parameter REAPER's MIDI mapping adds rather than the effect itself.
bool isMidiParamName(const juce::String& name)
{
    return name.containsIgnoreCase("MIDI") || name.startsWith("CC ");
}

// The same test for ASCII names, on their bytes. juce::String compares two
// characters as equal when they are or when towupper makes them so, which
// follows the locale; the table holds that answer for every ASCII character
// against each character of "MIDI", taken when the scan starts.
class AsciiMidiNameTest
{
public:
    AsciiMidiNameTest()
    {
        static constexpr char word[] = "MIDI";
        for (juce::juce_wchar c = 0; c < 128; ++c)
            for (int i = 0; i < 4; ++i)
                if (c == word[i] || juce::CharacterFunctions::toUpperCase(c) ==
                                        juce::CharacterFunctions::toUpperCase(word[i]))
                    matches[c] = static_cast<uint8_t>(matches[c] | (1 << i));
    }

    // `name` holds `length` bytes, all below 0x80.
    bool isMidiName(const unsigned char* name, size_t length) const
    {
        if (length >= 3 && name[0] == 'C' && name[1] == 'C' && name[2] == ' ')
            return true;
        for (size_t i = 0; i + 4 <= length; ++i)
            if ((matches[name[i]] & 1) != 0 && (matches[name[i + 1]] & 2) != 0 &&
                (matches[name[i + 2]] & 4) != 0 && (matches[name[i + 3]] & 8) != 0)
                return true;
        return false;
    }

private:
    uint8_t matches[128] = {};
};

// Adds a name with a byte of 0x80 or above, read as REAPER's text
// (malformed UTF-8 decoded within its own bytes).
void addNonAsciiName(ProjectParamNames& names, const char* buffer)
{
    const auto name = textFromReaper(buffer);
    if (isMidiParamName(name))
        names.add(nullptr, 0);
    else
        names.add(name.toRawUTF8(), std::strlen(name.toRawUTF8()));
}

template <typename Holder>
ProjectParamNames readParams(const ChainFunctions<Holder>& f, Holder* holder, int fx,
                             const AsciiMidiNameTest& midi)
{
    ProjectParamNames names;
    if (holder == nullptr || !f.canReadParams())
        return names;
    const int count = f.numParams(holder, fx);
    names.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int q = 0; q < count; ++q)
    {
        char buffer[paramNameSize] = {};
        // Unreadable and MIDI parameters keep an empty entry, so that the
        // names after them stay at REAPER's parameter indexes.
        if (!f.paramName(holder, fx, q, buffer, paramNameSize))
        {
            names.add(nullptr, 0);
            continue;
        }
        buffer[paramNameSize - 1] = '\0';
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
        size_t length = 0;
        unsigned char high = 0;
        for (; bytes[length] != 0; ++length)
            high = static_cast<unsigned char>(high | bytes[length]);
        if (high >= 0x80)
            addNonAsciiName(names, buffer);
        else if (midi.isMidiName(bytes, length))
            names.add(nullptr, 0);
        else
            names.add(buffer, length);
    }
    return names;
}

struct NotedFx
{
    juce::String name;
    int index;
};

template <typename Holder>
std::optional<juce::String> readFxName(const ChainFunctions<Holder>& f, Holder* holder, int fx)
{
    char buffer[fxNameSize] = {};
    if (!f.name(holder, fx, buffer, fxNameSize))
        return std::nullopt;
    return textFromReaperBuffer(buffer, fxNameSize);
}

// The number of items when the FX is a container, else 0.
template <typename Holder>
int containerCount(const ChainFunctions<Holder>& f, Holder* holder, int fx)
{
    char buffer[countSize] = {};
    if (!f.namedConfig(holder, fx, "container_count", buffer, countSize))
        return 0;
    buffer[countSize - 1] = '\0';
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

// REAPER's address of item `item` of a container; nothing when the query
// fails, so that an empty reply is never taken for FX 0.
template <typename Holder>
std::optional<int> containerItem(const ChainFunctions<Holder>& f, Holder* holder, int container,
                                 int item)
{
    char buffer[containerItemSize] = {};
    const auto key = "container_item." + std::to_string(item);
    if (!f.namedConfig(holder, container, key.c_str(), buffer, containerItemSize))
        return std::nullopt;
    buffer[containerItemSize - 1] = '\0';
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

// Notes the FX when its name can be read, then, for a container, its items
// depth first.
template <typename Holder>
void noteFx(const ChainFunctions<Holder>& f, Holder* holder, int fx, std::vector<NotedFx>& noted)
{
    if (auto name = readFxName(f, holder, fx))
        noted.push_back({*name, fx});
    const int items = containerCount(f, holder, fx);
    for (int i = 0; i < items; ++i)
        if (const auto child = containerItem(f, holder, fx, i))
            noteFx(f, holder, *child, noted);
}

// Every FX of the holder's chain, containers included, in depth-first order.
template <typename Holder>
void readChain(const ChainFunctions<Holder>& f, Holder* holder, int itemIndex, int takeIndex,
               const AsciiMidiNameTest& midi, std::vector<ProjectFxInfo>& out)
{
    if (holder == nullptr || !f.canWalk())
        return;
    std::vector<NotedFx> noted;
    const int count = f.count(holder);
    for (int j = 0; j < count; ++j)
        noteFx(f, holder, j, noted);
    out.reserve(out.size() + noted.size());
    for (auto& fx : noted)
        out.push_back({std::move(fx.name), f.guid(holder, fx.index), fx.index,
                       readParams(f, holder, fx.index, midi), itemIndex, takeIndex});
}

// Names of the current project's tracks, then "Master"; empty when the
// names cannot be asked for.
juce::StringArray readTrackNames()
{
    juce::StringArray names;
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetTrackName))
        return names;
    const int count = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i < count; ++i)
    {
        char buffer[trackNameSize] = {};
        auto* track = ReaperApi::GetTrack(nullptr, i);
        const bool read = track != nullptr && ReaperApi::GetTrackName(track, buffer, trackNameSize);
        names.add(read && buffer[0] != '\0' ? textFromReaperBuffer(buffer, trackNameSize)
                                            : "Track " + juce::String(i + 1));
    }
    names.add("Master");
    return names;
}

void readTakeFx(MediaTrack* track, const AsciiMidiNameTest& midi, std::vector<ProjectFxInfo>& out)
{
    if (track == nullptr ||
        !ReaperApi::bound(ReaperApi::CountTrackMediaItems, ReaperApi::GetTrackMediaItem,
                          ReaperApi::CountTakes, ReaperApi::GetMediaItemTake))
        return;
    const auto chain = takeChain();
    const int items = ReaperApi::CountTrackMediaItems(track);
    for (int t = 0; t < items; ++t)
    {
        auto* item = ReaperApi::GetTrackMediaItem(track, t);
        const int takes = item == nullptr ? 0 : ReaperApi::CountTakes(item);
        for (int k = 0; k < takes; ++k)
            readChain(chain, ReaperApi::GetMediaItemTake(item, k), t, k, midi, out);
    }
}
} // namespace

ProjectScan readProjectScan(ReaProject* project)
{
    ProjectScan scan;
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetMasterTrack))
        return scan;

    const int trackCount = ReaperApi::CountTracks(project);
    const auto names = readTrackNames();
    const auto chain = trackChain();
    const AsciiMidiNameTest midi;
    scan.reserve(static_cast<size_t>(std::max(trackCount, 0)) + 1);
    for (int i = 0; i <= trackCount; ++i)
    {
        auto* track = i == ReaperApi::CountTracks(nullptr) ? ReaperApi::GetMasterTrack(nullptr)
                                                           : ReaperApi::GetTrack(nullptr, i);
        ProjectTrackInfo record;
        record.name = i < names.size() ? names[i] : juce::String();
        record.guid = trackGuidHex(track);
        readChain(chain, track, -2, -2, midi, record.trackFx);
        scan.push_back(std::move(record));
    }

    const int regularTracks = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i < regularTracks && i < static_cast<int>(scan.size()); ++i)
        readTakeFx(ReaperApi::GetTrack(nullptr, i), midi, scan[static_cast<size_t>(i)].takeFx);
    return scan;
}
