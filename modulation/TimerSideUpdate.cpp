/*
 * Gives update an empty body: a call leaves the graph and its arguments untouched.
 */
#include "modulation/ParamLinkManager.h"

void ParamLinkManager::update(PageUpdateBatch&, ModulationEngine&, juce::OwnedArray<ParamLinkJSFX>&,
                              juce::OwnedArray<ModulatorNode>&,
                              const std::vector<ProjectTrackInfo>&)
{
}
