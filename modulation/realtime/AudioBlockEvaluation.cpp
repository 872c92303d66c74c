#include "modulation/AudioBlockEvaluation.h"

#include "modulation/GraphPassEvaluation.h"
#include "modulation/ModulationEngine.h"
#include "modulation/ParamLinkManager.h"

void evaluateAudioBlock(ModulationEngine& engine, ParamLinkManager& graph, int numSamples) noexcept
{
    const ModulationEngine::AudioPass pass(engine);
    engine.processModulators(numSamples);

    const ParamLinkManager::AudioGraphPass graphPass(graph);
    if (graphPass.entered())
        evaluateGraph(graph);
}
