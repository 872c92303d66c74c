/*
 * Loads patch text in a fixed order: read, plan the tracks, restore their folders, import the
 * nodes, report what was left out. Text that cannot be read ends the run before any track or node
 * is touched. The plan made from the patch and load mode feeds the three steps after it.
 */
#include "editing/library/patches/ApplyPatch.h"

#include "editing/graph/NodePlacement.h"
#include "editing/library/patches/PatchImport.h"
#include "editing/library/patches/PatchText.h"
#include "editing/library/patches/PatchTrackPlan.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"

#include <cmath>

namespace
{
// Floors instead of truncating, so negative positions also move to the lower grid line: -5 with
// step 20 gives -20, where integer division would give 0. `step` must not be zero.
juce::int64 snappedDown(int value, int step)
{
    return static_cast<juce::int64>(std::floor(static_cast<double>(value) / step)) * step;
}

void reportMissingEffects(const PatchTrackPlan& plan, const PatchImportResult& imported)
{
    // When the plan did not run, one message covers the whole list.
    if (!plan.ran && !imported.missingEffects.empty())
    {
        showConsoleMessage("Patch: REAPER's track functions are not available, so no effects "
                           "were added; the patch's knobs on effects were left out.");
        return;
    }
    juce::StringArray named;
    for (const auto& effect : imported.missingEffects)
        if (named.addIfNotAlreadyThere(effect.name))
            showConsoleMessage("Patch: the effect \"" + effect.name +
                               "\" could not be added; its knobs were left out.");
}
} // namespace

juce::Result applyPatch(juce::ValueTree root, const juce::String& patchText, int dropX, int dropY,
                        juce::UndoManager& undoManager, const juce::String& loadMode)
{
    const int step = gridStep();
    const auto reading = readPatchText(patchText);
    if (!reading.patch.isValid())
    {
        showConsoleMessage("Patch not loaded: " + reading.error + ".");
        return juce::Result::fail(reading.error);
    }
    const auto& patch = reading.patch;

    // Only the drop point is rounded; the patch's own origin is passed on as stored.
    PatchDrop drop;
    drop.originX = patchDouble(patch, IDs::originX);
    drop.originY = patchDouble(patch, IDs::originY);
    drop.x = snappedDown(dropX, step);
    drop.y = snappedDown(dropY, step);

    const auto plan = planPatchTracks(patch, loadMode);
    restorePatchTrackFolders(patch, plan);
    const auto imported = importPatchNodes(root, patch, drop, plan, undoManager);
    reportMissingEffects(plan, imported);
    return juce::Result::ok();
}
