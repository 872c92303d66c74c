/*
 * Drops carriers whose track or effect can no longer be found, first from the manager, then from
 * the array that owns them.
 */
#include "plugin/shared/ConsoleMessage.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"

namespace timer_side_update
{
void purgeStaleCarriers(ParamLinkManager& manager, juce::OwnedArray<ParamLinkJSFX>& carriers)
{
    // Backwards, since remove(i) shifts the later entries down.
    for (int i = carriers.size() - 1; i >= 0; --i)
    {
        auto* carrier = carriers[i];
        if (carrier->resolve().found)
            continue;
        showConsoleMessage("Purging stale JSFX for " + carrier->nodeId +
                           " (track/FX no longer exists)");
        carrier->stale = true; // its effect is gone: leave REAPER alone
        // Must come before remove(i), which deletes the carrier.
        manager.forgetCarrier(carrier);
        carriers.remove(i);
    }
}
} // namespace timer_side_update
