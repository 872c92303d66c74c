/*
 * Finds and cleans up the script files of carriers on disk. One function turns a project handle
 * into the folder path of that project's scripts, the other sweeps a folder against the node ids
 * whose scripts must stay. An invalid File from the first can be passed straight to the second,
 * which then does nothing.
 */
#include "modulation/carriers/OrphanCarrierScripts.h"

#include "modulation/carriers/JsfxCarrierPaths.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <cstring>

namespace
{
// REAPER never has this many tabs; the bound only keeps a REAPER that kept
// answering from holding the loop forever.
constexpr int maxProjectTabs = 100000;
} // namespace

juce::File carrierFolderOfProject(ReaProject* project)
{
    if (project == nullptr ||
        !ReaperApi::bound(ReaperApi::EnumProjects, ReaperApi::GetResourcePath))
        return {};
    const char* resourcePath = ReaperApi::GetResourcePath();
    if (resourcePath == nullptr)
        return {};

    char projectPath[1024] = {};
    for (int tab = 0; tab < maxProjectTabs; ++tab)
    {
        // Cleared for each tab, so that a path written for an earlier tab cannot be taken for this
        // one's.
        projectPath[0] = '\0';
        ReaProject* const found =
            ReaperApi::EnumProjects(tab, projectPath, (int)sizeof(projectPath));
        if (found == nullptr)
            return {};
        if (found == project)
        {
            // A path that fills the buffer must still end inside it, or strlen would read on.
            projectPath[sizeof(projectPath) - 1] = '\0';
            return jsfxProjectFolderFor(textFromReaper(resourcePath),
                                        {projectPath, std::strlen(projectPath)});
        }
    }
    return {};
}

void deleteOrphanCarrierScripts(const juce::File& folder, const juce::StringArray& nodeIds)
{
    if (!folder.isDirectory())
        return;
    // The matches are collected before the loop starts, so deleting does not disturb the listing.
    // An empty `nodeIds` keeps nothing, and the comparison is case-sensitive.
    for (const auto& script : folder.findChildFiles(juce::File::findFiles, false, "*.jsfx"))
        if (!nodeIds.contains(script.getFileNameWithoutExtension()))
            script.deleteFile();
}
