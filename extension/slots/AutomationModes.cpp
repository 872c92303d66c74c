/*
 * Translates each slot's stored mode text to REAPER's number and writes it to a track reached by
 * counting down from the host track, without comparing it with the track's present mode.
 */
#include "extension/slots/AutomationModes.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

int reaperAutomationMode(const juce::String& modeText)
{
    static const std::pair<const char*, int> modes[] = {
        {"none", -1}, {"trim_read", 0}, {"read", 1},          {"touch", 2},
        {"write", 3}, {"latch", 4},     {"latch_preview", 5},
    };
    for (const auto& [text, mode] : modes)
        if (modeText == text)
            return mode;
    return 0;
}

void applyAutomationModes(Extension& extension)
{
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::SetTrackAutomationMode))
        return;
    const auto host = findHostTrack(extension.projectScan);
    if (!host)
        return;
    int trackIndex = host->trackPosition;
    for (const auto& slot : slot_tree::slotsOf(extension.rootTree))
    {
        const int mode = reaperAutomationMode(slot[IDs::Automation].toString());
        // The index rises even when the lookup gives null, which keeps slots and tracks in step:
        // with the host at 2, the first slot takes track 3 and the second track 4.
        if (auto* track = ReaperApi::GetTrack(nullptr, ++trackIndex))
            ReaperApi::SetTrackAutomationMode(track, mode);
    }
}
