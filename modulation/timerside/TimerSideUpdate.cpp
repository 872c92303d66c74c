/*
 * Runs one tick in a fixed order: stale carriers go, destinations and graph are brought up to
 * date, modulation fills the queues, and the last steps deliver them to the tree and the page.
 */
#include "modulation/ParamLinkManager.h"
#include "modulation/carriers/StaleCarrierPurge.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"

#include <utility>

void ParamLinkManager::update(PageUpdateBatch& pageUpdates, ModulationEngine& engine,
                              juce::OwnedArray<ParamLinkJSFX>& carriers,
                              juce::OwnedArray<ModulatorNode>& modulatorNodes,
                              const std::vector<ProjectTrackInfo>& projectScan)
{
    using namespace timer_side_update;
    // Pending flags stay set for a later tick.
    if (!macrosTree.isValid() || !paramsTree.isValid())
        return;

    purgeStaleCarriers(*this, carriers);

    treeWrites.clear();
    valuePushes.clear();
    lfoPropPushes.clear();
    envStageUpdates.clear();

    // Leaving mapping mode rebuilds the links it made; starting it does not.
    if (lastMappingNodeId.isNotEmpty() && mappingNodeId.isEmpty())
        needsRebuild = true;
    lastMappingNodeId = mappingNodeId;

    // The flag is cleared before the call, so a request raised during it waits for the next tick.
    if (std::exchange(reResolve, false))
        reResolveDestinations(*this, projectScan);
    if (needsRebuild)
        rebuild(engine, carriers, modulatorNodes, projectScan);

    applyModulation();

    copyLinkSettings(*this);
    addModArcs(*this, pageUpdates);
    applyTreeWrites(*this);
    addValuePushes(*this, pageUpdates);
    sendLfoPropPushes(*this, pageUpdates);
}
