/*
 * Keeps a knob's stored indices leading to the track and effect it belongs to, with the GUIDs
 * stored beside them in its tree node. keepKnobTargetIdentity() records those GUIDs, and
 * resolveKnobTarget() later searches the project for them and rewrites the indices. When they
 * settle nothing, followInsertedTrack() shifts the track index by itself, while
 * indicesLeadToStoredName() judges the indices by effect name alone. Tree writes go without an
 * undo manager, so they add no undo step.
 */
#include "modulation/graph/KnobTarget.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/TreeValues.h"
#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationDestination.h"

#include <optional>

namespace
{
// Each index counts within the one before it: the item on the track, the take in the item, the
// effect in the take. `track` may be the track count, meaning the master track.
struct TakeFxPlace
{
    int track = -1, item = -1, take = -1, fx = -1;
};

// The index of the track whose GUID text is `guid`: a project track, or the
// master track at the index after the last.
std::optional<int> trackIndexByGuid(const juce::String& guid)
{
    const int count = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i < count; ++i)
        if (trackGuidHex(ReaperApi::GetTrack(nullptr, i)) == guid)
            return i;
    if (trackGuidHex(ReaperApi::GetMasterTrack(nullptr)) == guid)
        return count;
    return std::nullopt;
}

std::optional<int> trackFxByGuid(MediaTrack* track, const juce::String& guid)
{
    const int count = ReaperApi::TrackFX_GetCount(track);
    for (int fx = 0; fx < count; ++fx)
        if (trackFxGuidHex(track, fx) == guid)
            return fx;
    return std::nullopt;
}

// Goes through items, takes and effects in order and returns the first match. A null item or take
// counts as empty, so the search goes on past it.
std::optional<TakeFxPlace> takeFxOnTrack(int trackIndex, const juce::String& guid)
{
    MediaTrack* track = destinationTrack(trackIndex);
    if (track == nullptr)
        return std::nullopt;
    const int items = ReaperApi::CountTrackMediaItems(track);
    for (int item = 0; item < items; ++item)
    {
        MediaItem* mediaItem = ReaperApi::GetTrackMediaItem(track, item);
        const int takes = mediaItem == nullptr ? 0 : ReaperApi::CountTakes(mediaItem);
        for (int take = 0; take < takes; ++take)
        {
            MediaItem_Take* t = ReaperApi::GetTake(mediaItem, take);
            const int count = t == nullptr ? 0 : ReaperApi::TakeFX_GetCount(t);
            for (int fx = 0; fx < count; ++fx)
                if (takeFxGuidHex(t, fx) == guid)
                    return TakeFxPlace{trackIndex, item, take, fx};
        }
    }
    return std::nullopt;
}

// A take effect on its own track first; an item moved to another track
// takes its effects along.
std::optional<TakeFxPlace> takeFxByGuid(int trackIndex, const juce::String& guid)
{
    // When the knob's own track is gone, the caller passes -2. That leads to no track, so this
    // finds nothing and the loop below visits every track.
    if (auto place = takeFxOnTrack(trackIndex, guid))
        return place;
    const int count = ReaperApi::CountTracks(nullptr);
    // Runs up to and including `count`, the index that destinationTrack() takes as the master
    // track.
    for (int i = 0; i <= count; ++i)
        if (i != trackIndex)
            if (auto place = takeFxOnTrack(i, guid))
                return place;
    return std::nullopt;
}

void setIfDifferent(juce::ValueTree& knob, const juce::Identifier& property, int value)
{
    // A missing property is written even if the fallback of intProperty() equals `value`, so the
    // property exists afterwards.
    if (!knob.hasProperty(property) || intProperty(knob, property) != value)
        knob.setProperty(property, value, nullptr);
}

// The master track keeps the form it was stored in (-1 or the track count).
void setTrack(juce::ValueTree& knob, int index)
{
    // With 5 tracks the master is index 5: a knob storing -1 is left alone, one storing 4 gets 5.
    const bool master = index == ReaperApi::CountTracks(nullptr);
    if (master && intProperty(knob, IDs::Track) == -1)
        return;
    setIfDifferent(knob, IDs::Track, index);
}

bool apiBound()
{
    // All or nothing, because the search helpers call these functions without testing them again.
    return ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetMasterTrack,
                            ReaperApi::GetTrackGUID, ReaperApi::TrackFX_GetCount,
                            ReaperApi::TrackFX_GetFXGUID, ReaperApi::CountTrackMediaItems,
                            ReaperApi::GetTrackMediaItem, ReaperApi::CountTakes, ReaperApi::GetTake,
                            ReaperApi::TakeFX_GetCount, ReaperApi::TakeFX_GetFXGUID);
}
} // namespace

// `knob` is a handle to the shared tree node, so writes reach the caller's tree. Indices are
// written only once the target is found; both other answers leave the node as it was. `absent`
// means that no search could be made, `namesNothing` that a search was made and failed.
KnobTargetIdentity resolveKnobTarget(juce::ValueTree knob)
{
    const auto trackGuid = knob[IDs::TrackGUID].toString();
    if (trackGuid.isEmpty() || !apiBound())
        return KnobTargetIdentity::absent;
    const auto track = trackIndexByGuid(trackGuid);
    const bool onEffect = intProperty(knob, IDs::FX) >= 0;
    const auto fxGuid = knob[IDs::FXGUID].toString();
    // Here the track alone decides. A knob on an effect without a stored GUID keeps its FX index
    // unverified.
    if (!onEffect || fxGuid.isEmpty())
    {
        if (!track)
            return KnobTargetIdentity::namesNothing;
        setTrack(knob, *track);
        return KnobTargetIdentity::found;
    }

    if (intProperty(knob, IDs::Item, -2) < 0)
    {
        // A track effect is sought only on its own track: if the track is gone or the effect has
        // left it, the knob names nothing, even when the effect sits elsewhere.
        const auto fx = track ? trackFxByGuid(destinationTrack(*track), fxGuid) : std::nullopt;
        if (!fx)
            return KnobTargetIdentity::namesNothing;
        setTrack(knob, *track);
        setIfDifferent(knob, IDs::FX, *fx);
        return KnobTargetIdentity::found;
    }

    // A take effect is sought even without its track, since the item may have moved away before
    // the track was deleted.
    const auto place = takeFxByGuid(track ? *track : -2, fxGuid);
    if (!place)
        return KnobTargetIdentity::namesNothing;
    setTrack(knob, place->track);
    // A moved item can change all of these at once: item 3 of track 1 may now be item 0 of track
    // 4.
    setIfDifferent(knob, IDs::FX, place->fx);
    setIfDifferent(knob, IDs::Item, place->item);
    setIfDifferent(knob, IDs::Take, place->take);
    // The effect turned up on another track, so the stored GUID must follow; otherwise the next
    // search would begin at the old track. A lost track counts as -2 and always differs from the
    // place found.
    if (place->track != track.value_or(-2))
        knob.setProperty(IDs::TrackGUID, trackGuidHex(destinationTrack(place->track)), nullptr);
    return KnobTargetIdentity::found;
}

void keepKnobTargetIdentity(juce::ValueTree knob, const juce::String& trackGuid,
                            const juce::String& fxGuid)
{
    // Without a track GUID the identity stored earlier is kept, the effect's included.
    if (trackGuid.isEmpty())
        return;
    if (knob[IDs::TrackGUID].toString() != trackGuid)
        knob.setProperty(IDs::TrackGUID, trackGuid, nullptr);
    // An FXGUID stored earlier is not erased when there is no real effect now; resolveKnobTarget()
    // ignores it while FX is negative.
    const bool realFx = fxGuid.isNotEmpty() && fxGuid != noFxGuid;
    if (realFx && knob[IDs::FXGUID].toString() != fxGuid)
        knob.setProperty(IDs::FXGUID, fxGuid, nullptr);
}

namespace
{
// As large as the project scan's buffer for an effect's name.
constexpr int storedFxNameSize = 512;

// No value means that the name could not be read, which keeps that case apart from an effect with
// an empty name.
std::optional<juce::String> effectNameAt(const juce::ValueTree& knob, MediaTrack* track, int fx)
{
    char buffer[storedFxNameSize] = {};
    if (knob.hasProperty(IDs::Item))
    {
        auto* take =
            destinationTake(track, intProperty(knob, IDs::Item), intProperty(knob, IDs::Take));
        if (take == nullptr || !ReaperApi::TakeFX_GetFXName ||
            !ReaperApi::TakeFX_GetFXName(take, fx, buffer, storedFxNameSize))
            return std::nullopt;
    }
    else if (!ReaperApi::TrackFX_GetFXName ||
             !ReaperApi::TrackFX_GetFXName(track, fx, buffer, storedFxNameSize))
        return std::nullopt;
    return textFromReaperBuffer(buffer, storedFxNameSize);
}
} // namespace

// Weaker than a GUID search: two effects of the same name cannot be told apart.
bool indicesLeadToStoredName(const juce::ValueTree& knob)
{
    // A missing Track reads as -2, which leads to no track, so it is not mistaken for the master.
    MediaTrack* track = destinationTrack(intProperty(knob, IDs::Track, -2));
    if (track == nullptr)
        return false;
    const int fx = intProperty(knob, IDs::FX);
    // -1 stands for the track itself, so there is no effect name to compare and an existing track
    // is enough.
    if (fx == -1)
        return true;
    if (fx < 0)
        return false;
    const auto name = effectNameAt(knob, track, fx);
    return name && *name == knob[IDs::Name].toString();
}

void followInsertedTrack(juce::ValueTree knob, int index)
{
    // A found target already has its present index; shifting it as well would lead one track too
    // far.
    if (resolveKnobTarget(knob) == KnobTargetIdentity::found)
        return;
    // The master track stored as the track count stays the track count.
    const int track = intProperty(knob, IDs::Track, -1);
    // For a track inserted at 2, a stored 3 becomes 4 and a stored 1 stays. The master stored as
    // -1 stays too, being below any inserted index.
    if (track >= index)
        knob.setProperty(IDs::Track, track + 1, nullptr);
}
