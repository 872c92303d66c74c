// The REAPER undo point after the audio pass moved a track or send volume or
// pan: one per node, at the first tick in which it wrote none of them after
// one or more ticks in which it did.

#include "modulation/timerside/TimerSideModulation.h"

#include "foundation/host/ReaperApi.h"

namespace
{
const char* const undoDescription = "Quorvel: modulation";
constexpr int trackConfiguration = 1; // volume, pan, routing and their envelopes
constexpr int noSingleTrack = -1;
} // namespace

void TimerSideModulation::settleUndoPoint(ModulationNode& node)
{
    // One exchange: a write the audio pass reports meanwhile is not lost.
    if (node.wroteVolPan.take())
    {
        node.undoPending = true;
        return;
    }
    if (!node.undoPending)
        return;
    node.undoPending = false;
    if (ReaperApi::Undo_OnStateChangeEx)
        ReaperApi::Undo_OnStateChangeEx(undoDescription, trackConfiguration, noSingleTrack);
}
