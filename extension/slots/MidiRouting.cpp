// MIDI from every input reaches the carriers: the host track records all MIDI
// devices and channels with monitoring on, and sends MIDI, without audio, to
// each slot track.

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/host/ReaperApi.h"

namespace
{
constexpr double firstMidiInput = 4096;   // record inputs from here on are MIDI
constexpr double allMidiInputs = 6112;    // MIDI, all devices (63 << 5), all channels
constexpr double sendCarriesNoAudio = -1; // "I_SRCCHAN"
constexpr double allMidiChannels = 0;     // "I_MIDIFLAGS"

void takeAllMidiInput(MediaTrack* host)
{
    if (!ReaperApi::bound(ReaperApi::SetMediaTrackInfo_Value, ReaperApi::GetMediaTrackInfo_Value))
        return;
    if (ReaperApi::GetMediaTrackInfo_Value(host, "I_RECINPUT") >= firstMidiInput)
        return; // the user's MIDI input stays as it is
    ReaperApi::SetMediaTrackInfo_Value(host, "I_RECINPUT", allMidiInputs);
    ReaperApi::SetMediaTrackInfo_Value(host, "I_RECARM", 1);
    ReaperApi::SetMediaTrackInfo_Value(host, "I_RECMON", 1);
}

// Any send from the host to the track counts, whatever it carries.
bool hasSendTo(MediaTrack* host, MediaTrack* destination)
{
    if (!ReaperApi::bound(ReaperApi::GetTrackNumSends, ReaperApi::GetSetTrackSendInfo))
        return false;
    const int sends = ReaperApi::GetTrackNumSends(host, 0);
    for (int k = 0; k < sends; ++k)
        if (ReaperApi::GetSetTrackSendInfo(host, 0, k, "P_DESTTRACK", nullptr) == destination)
            return true;
    return false;
}

void addMidiSend(MediaTrack* host, MediaTrack* destination)
{
    const int send = ReaperApi::CreateTrackSend(host, destination);
    if (send < 0)
        return;
    ReaperApi::SetTrackSendInfo_Value(host, 0, send, "I_SRCCHAN", sendCarriesNoAudio);
    ReaperApi::SetTrackSendInfo_Value(host, 0, send, "I_MIDIFLAGS", allMidiChannels);
}
} // namespace

void Extension::ensureMidiRouting()
{
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::CountTracks,
                          ReaperApi::SetTrackSendInfo_Value, ReaperApi::CreateTrackSend))
        return;
    const auto hostFx = findHostTrack(projectScan);
    if (!hostFx)
        return;
    // Found by GUID: the scan may be older than the latest track moves. The
    // master track is not searched, so a host there is never routed.
    MediaTrack* const host =
        findTrackByGuid(projectScan[static_cast<size_t>(hostFx->trackPosition)].guid);
    if (host == nullptr)
        return;

    takeAllMidiInput(host);
    for (const auto& slot : slot_tree::slotsOf(rootTree))
        if (MediaTrack* track = findSlotTrack(slot); track != nullptr && !hasSendTo(host, track))
            addMidiSend(host, track);
}
