/*
 * Fetches the current project's path and the resource folder from REAPER and leaves the naming to
 * jsfxProjectFolderFor.
 */
#include "modulation/carriers/JsfxProjectFolder.h"

#include "modulation/carriers/JsfxCarrierPaths.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <cstring>

juce::File jsfxProjectFolder()
{
    if (!ReaperApi::bound(ReaperApi::EnumProjects, ReaperApi::GetResourcePath))
        return {};
    char projectPath[1024] = {};
    // Index -1 asks for the current project. An unsaved one has an empty path, which still yields
    // a folder, "Untitled_0".
    ReaperApi::EnumProjects(-1, projectPath, (int)sizeof(projectPath));
    projectPath[sizeof(projectPath) - 1] = '\0';

    const char* resourcePath = ReaperApi::GetResourcePath();
    if (resourcePath == nullptr)
        return {};
    return jsfxProjectFolderFor(textFromReaper(resourcePath),
                                {projectPath, std::strlen(projectPath)});
}
