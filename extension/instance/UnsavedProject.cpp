/*
 * Derives the "Unsaved" mark from the path REAPER reports for the current project, which is empty
 * until a first save.
 */
#include "extension/instance/UnsavedProject.h"
#include "foundation/shared/Identifiers.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

bool namesNoProjectFile(const juce::String& projectPath)
{
    const auto fileName = projectPath.fromLastOccurrenceOf("/", false, false)
                              .fromLastOccurrenceOf("\\", false, false);
    // "C:\Songs\mix.rpp" leaves "mix", so false; "" and "/songs/" leave nothing, so true.
    return fileName.upToLastOccurrenceOf(".", false, false).isEmpty();
}

void markUnsavedWhenCurrentProjectHasNoFile(juce::ValueTree& root)
{
    if (!ReaperApi::EnumProjects)
        return;
    constexpr int pathSize = 1024;
    char path[pathSize] = {};
    ReaperApi::EnumProjects(-1, path, pathSize);
    // Only ever sets the mark; clearUnsaved takes it away.
    if (namesNoProjectFile(textFromReaperBuffer(path, pathSize)))
        root.setProperty(IDs::Unsaved, 1, nullptr);
}

void clearUnsaved(juce::ValueTree& root)
{
    root.removeProperty(IDs::Unsaved, nullptr);
}
