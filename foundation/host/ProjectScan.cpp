/*
 * Answers lookups on a finished scan and packs parameter names into one text block. The searches
 * run front to back and stop at the first match; a returned FX pointer points into the scan, so it
 * must not outlive it.
 */
#include "foundation/host/ProjectScan.h"

juce::String ProjectParamNames::name(size_t index) const
{
    return juce::String::fromUTF8(text.data() + starts[index]);
}

void ProjectParamNames::add(const char* utf8, size_t bytes)
{
    // Taken before the text grows: adding "Gain" and then "Mix" gives starts 0 and 5, the zero
    // byte included.
    starts.push_back(static_cast<uint32_t>(text.size()));
    text.append(utf8, bytes);
    text.push_back('\0');
}

std::optional<floating_window::HostFx> findHostTrack(const ProjectScan& scan)
{
    return floating_window::findHostFx(scan);
}

int findScanPositionByGuid(const ProjectScan& scan, const juce::String& guid)
{
    for (size_t i = 0; i < scan.size(); ++i)
        if (scan[i].guid == guid)
            return static_cast<int>(i);
    return -1;
}

const ProjectFxInfo* findScannedFx(const ProjectScan& scan, int trackIndex, int itemIndex,
                                   int fxIndex)
{
    // With 4 records, -1 becomes position 3; an empty scan leaves -1, refused below.
    const int position = trackIndex == -1 ? static_cast<int>(scan.size()) - 1 : trackIndex;
    if (position < 0 || position >= static_cast<int>(scan.size()))
        return nullptr;
    const auto& record = scan[static_cast<size_t>(position)];
    const auto& list = itemIndex >= 0 ? record.takeFx : record.trackFx;
    for (const auto& fx : list)
        if (fx.fxIndex == fxIndex)
            return &fx;
    return nullptr;
}
