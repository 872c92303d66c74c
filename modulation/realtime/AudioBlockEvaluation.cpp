/*
 * Runs one audio block in a fixed order: the modulators advance first, so the graph pass, when
 * entered, works from their new outputs.
 */
#include "modulation/realtime/AudioBlockEvaluation.h"

#include "modulation/realtime/GraphPassEvaluation.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/ParamLinkManager.h"

void evaluateAudioBlock(ModulationEngine& engine, ParamLinkManager& graph, int numSamples) noexcept
{
    const ModulationEngine::AudioPass pass(engine);
    engine.processModulators(numSamples);

    const ParamLinkManager::AudioGraphPass graphPass(graph);
    if (graphPass.entered())
        evaluateGraph(graph);
}
