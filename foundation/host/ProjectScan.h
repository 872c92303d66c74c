#pragma once

// A snapshot of the REAPER project: one record per track in track order and
// one more for the master track, each with its FX (container contents
// included) and the FX of the takes on its items, with their parameter
// names. Built as a whole by each scan and read, never patched, by the rest
// of the system. Message thread only.

#include "foundation/host/FloatingWindow.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ReaProject;

// The parameter names of an FX, at REAPER's parameter indexes; a parameter
// without a readable name, or one left out of the list for its MIDI name,
// has an empty name. The names share one block of text, so that a scan of
// many thousand parameters makes a few allocations per FX rather than one
// per name.
class ProjectParamNames
{
public:
    size_t size() const noexcept { return starts.size(); }
    bool empty() const noexcept { return starts.empty(); }

    // The name at `index`, which must be below size().
    juce::String name(size_t index) const;

    void reserve(size_t count) { starts.reserve(count); }
    // Appends a name: `bytes` bytes without a zero byte, UTF-8 that
    // juce::String::fromUTF8 keeps byte for byte (any ASCII, any valid UTF-8).
    void add(const char* utf8, size_t bytes);

private:
    std::string text; // the names, each followed by a zero byte
    std::vector<uint32_t> starts;
};

struct ProjectFxInfo
{
    juce::String name;
    juce::String guid; // GUID text (foundation/host/GuidText.h); empty without a GUID
    // The index REAPER's track-FX or take-FX functions take: the position in
    // the chain at top level, REAPER's container address inside containers.
    int32_t fxIndex = -1;
    ProjectParamNames params;
    int32_t itemIndex = -2; // media item on the track, for a take FX; -2 for a track FX
    int32_t takeIndex = -2; // take in that item, for a take FX; -2 for a track FX
};

struct ProjectTrackInfo
{
    juce::String name;
    juce::String guid; // GUID text; empty when REAPER returned no track
    // Depth first: a container, then its items, each item's own items
    // directly after that item.
    std::vector<ProjectFxInfo> trackFx;
    // By item, then take, then FX in the same depth-first order. Always
    // empty for the master track.
    std::vector<ProjectFxInfo> takeFx;
};

using ProjectScan = std::vector<ProjectTrackInfo>;

// Reads REAPER's current project. `project` gives the number of track
// records (its track count); every other question goes to the current
// project, which callers keep equal to it.
ProjectScan readProjectScan(ReaProject* project);

// The plug-in's own FX: the first track FX, records in order, whose name
// contains "Ferrul" (case-sensitive); its record position is the host
// track (the last position is the master track). Take FX are not looked at.
std::optional<floating_window::HostFx> findHostTrack(const ProjectScan& scan);

// Position of the first record whose GUID text equals `guid` exactly, or -1.
int findScanPositionByGuid(const ProjectScan& scan, const juce::String& guid);

// The scanned FX at a track index (-1: the master record), from the take FX
// when itemIndex >= 0 and the track FX otherwise: the first with this FX
// index. Null when the track is out of range or holds no such FX.
const ProjectFxInfo* findScannedFx(const ProjectScan& scan, int trackIndex, int itemIndex,
                                   int fxIndex);
