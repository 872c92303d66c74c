/*
 * Deletes the carrier records whose effect can no longer be found, after the manager has let go of
 * each.
 */
#include "modulation/carriers/StaleCarrierPurge.h"

#include "modulation/ParamLinkManager.h"
#include "foundation/shared/ConsoleMessage.h"

void purgeStaleCarriers(ParamLinkManager& manager, CarrierList& carriers, StalePurgeNotice notice)
{
    // Backwards, because remove() shifts later entries down: dropping index 2 of 5 moves only 3
    // and 4, already visited.
    for (int i = carriers.size() - 1; i >= 0; --i)
    {
        auto* carrier = carriers[i];
        if (carrier->resolve().found)
            continue;
        if (notice == StalePurgeNotice::console)
            showConsoleMessage("Purging stale JSFX for " + carrier->nodeId +
                               " (track/FX no longer exists)");
        carrier->stale = true; // its effect is gone: leave REAPER alone
        // Must precede remove(), which deletes the record passed here.
        manager.forgetCarrier(carrier);
        carriers.remove(i);
    }
}
