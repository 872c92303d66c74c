/*
 * Lets tests look at what bound processors have left behind: the hook counts, play state and first
 * FX window come from the simulator, the unsaved mark from the extension's own root tree.
 */
#include "InProcessReaper.h"
#include "foundation/shared/Identifiers.h"

#include "extension/instance/UnsavedProject.h"

juce::var InProcessReaper::unsaved(AudioPluginAudioProcessor& processor)
{
    return processor.getExtension().rootTree[IDs::Unsaved];
}

bool InProcessReaper::hooksRegistered(std::size_t count) const
{
    for (const char* kind : {"timer", "hookcommand2", "accelerator", "custom_action"})
        if (reaper.hookCount(kind) != count)
            return false;
    return true;
}

int InProcessReaper::playState() const
{
    return reaper.function<reaper::fn::GetPlayState>("GetPlayState")();
}

bool InProcessReaper::pluginWindowOpen(MediaTrack* track) const
{
    return reaper.function<reaper::fn::TrackFX_GetOpen>("TrackFX_GetOpen")(track, 0);
}
