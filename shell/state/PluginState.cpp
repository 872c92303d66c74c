#include "shell/state/PluginState.h"

#include "extension/instance/Extension.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"
#include "modulation/carriers/OrphanCarrierScripts.h"
#include "foundation/state/StateBlob.h"
#include "handlers/export/CommentIds.h"

namespace
{

// The "id" text of every child that has one, in child order.
juce::StringArray childIds(const juce::ValueTree& parent)
{
    juce::StringArray ids;
    for (const auto& child : parent)
        if (child.hasProperty(IDs::id))
            ids.add(child[IDs::id].toString());
    return ids;
}

// The scripts of the instance's own project that no restored macro, LFO or
// envelope owns. Skipped when the restored state has no "Macros" (then
// nothing tells which scripts are owned) or the project's folder is unknown
// (an instance not bound to REAPER, or whose project is no longer open): a
// guessed folder could be another project's.
void removeOrphanCarrierScripts(const Extension& extension)
{
    if (!extension.macrosTree.isValid())
        return;
    const auto folder = carrierFolderOfProject(extension.project);
    if (folder != juce::File())
        deleteOrphanCarrierScripts(folder, childIds(extension.macrosTree));
}
// Binds the graph to the new tree and empties its run-time lists (under the
// same exclusion as the rebuild: when an audio pass holds the graph, the
// nodes go quiet at once and the next rebuild empties the lists first),
// then lists every restored knob, macro, LFO and envelope for that rebuild.
void rebindModulationGraph(Extension& extension)
{
    auto& graph = extension.paramLinkManager;
    graph.setTree(extension.rootTree);
    graph.clearGraph();
    graph.knobTracksAsStored.clear();
    graph.addedParamIds.addArray(childIds(graph.paramsTree));
    graph.addedMacroIds.addArray(childIds(graph.macrosTree));
}
} // namespace

void saveExtensionState(const Extension& extension, juce::MemoryBlock& destination)
{
    state_blob::write(extension.rootTree, destination);
}

bool restoreExtensionState(Extension& extension, const void* data, int sizeInBytes)
{
    const auto restored = state_blob::read(data, sizeInBytes, IDs::Ferrulo);
    if (!restored.isValid())
        return false;
    boundStoredNumbers(restored);
    applyRestoredState(extension, restored);
    return true;
}

void applyRestoredState(Extension& extension, const juce::ValueTree& restored)
{
    extension.rootTree.copyPropertiesAndChildrenFrom(restored, nullptr);
    giveCommentsIds(extension.rootTree.getChildWithName(IDs::Comments));
    extension.macrosTree = extension.rootTree.getChildWithName(IDs::Macros);
    extension.paramsTree = extension.rootTree.getChildWithName(IDs::Params);
    removeOrphanCarrierScripts(extension);
    rebindModulationGraph(extension);
    extension.carriersToMatchLoadedState.exchange(true);
    extension.stateReloaded.exchange(true);
}
