/*
 * Each GUID setter updates the text and its byte key together, so the two never disagree once it
 * returns, and the short read and write forms locate the target afresh on each call before passing
 * it to the inline forms.
 */
#include "modulation/graph/ModulationDestination.h"

void ModulationDestination::setTrackGuid(const juce::String& text)
{
    trackGuidText = text;
    trackKey.set(text);
}

void ModulationDestination::setFxGuid(const juce::String& text)
{
    fxGuidText = text;
    fxKey.set(text);
}

double ModulationDestination::readNormalized(double whenMoved) const noexcept
{
    return readNormalized(locate(), whenMoved);
}

bool ModulationDestination::writeNormalized(double v) noexcept
{
    return writeNormalized(locate(), v);
}

MediaTrack* ModulationDestination::trackOfStoredFx() const noexcept
{
    // The FX guard is the track FX's whatever the kind: a carrier's slider.
    using destination_detail::isStored;
    MediaTrack* track = destinationTrack(trackIndex);
    // The track is checked before its FX, so fxIndex is looked up only on the stored track.
    if (track == nullptr || !isStored(trackKey, trackGuidOf(track)) ||
        !isStored(fxKey, trackFxGuidOf(track, fxIndex)))
        return nullptr;
    return track;
}

bool ModulationDestination::isStoredTrackFx(MediaTrack* track) const noexcept
{
    return track != nullptr && destination_detail::isStored(fxKey, trackFxGuidOf(track, fxIndex));
}
