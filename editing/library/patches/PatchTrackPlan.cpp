/*
 * Decides which project track and effect stands for each one a patch's knobs name, creating tracks
 * and effects in REAPER as it goes. planPatchTracks collects the tracks and effects the knobs use,
 * maps the tracks, then adds the effects to the mapped tracks; the importer reads the two
 * resulting maps to point knobs at their new places. restorePatchTrackFolders needs that finished
 * plan, since it finds tracks through trackMap to give them folder depths and names.
 */
#include "editing/library/patches/PatchTrackPlan.h"

#include "editing/library/patches/PatchText.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <set>

namespace
{
constexpr long long maxTracksAddedToKeepAnIndex = 256;

std::vector<int> selectedTrackIndices()
{
    std::vector<int> indices;
    // CountTracks and GetTrack, used below, are not tested here because planPatchTracks has
    // already done so before calling.
    if (!ReaperApi::bound(ReaperApi::CountSelectedTracks, ReaperApi::GetSelectedTrack))
        return indices;
    const int selected = ReaperApi::CountSelectedTracks(nullptr);
    for (int i = 0; i < selected; ++i)
    {
        auto* track = ReaperApi::GetSelectedTrack(nullptr, i);
        if (track == nullptr)
            continue;
        const int count = ReaperApi::CountTracks(nullptr);
        for (int j = 0; j < count; ++j)
            if (ReaperApi::GetTrack(nullptr, j) == track)
            {
                indices.push_back(j);
                break;
            }
    }
    return indices;
}

void appendTrack()
{
    ReaperApi::InsertTrackAtIndex(ReaperApi::CountTracks(nullptr), true);
}
} // namespace

PatchKnobKind patchKnobKind(const juce::ValueTree& knobCopy)
{
    // An absent "Item" reads as -2 and so means no take, whereas an absent "FX" reads as 0 below
    // and means the track's first effect.
    if (patchInt(knobCopy, IDs::Item, -2) >= 0)
        return PatchKnobKind::takeFx;
    return patchInt(knobCopy, IDs::FX, 0) < 0 ? PatchKnobKind::track : PatchKnobKind::trackFx;
}

PatchTrackPlan planPatchTracks(const juce::ValueTree& patch, const juce::String& loadMode)
{
    PatchTrackPlan plan;
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::TrackFX_AddByName,
                          ReaperApi::InsertTrackAtIndex, ReaperApi::TrackFX_GetCount,
                          ReaperApi::TrackFX_GetFXName))
        return plan;
    plan.ran = true;

    // The set is walked in ascending order, so patch tracks are matched to selected or new tracks
    // in their order in the patch, not in knob order.
    std::set<int> plannedTracks;
    std::set<int> trackLevelTracks;
    for (const auto& knob : patch.getChildWithName(IDs::PatchParams))
    {
        const auto kind = patchKnobKind(knob);
        if (kind == PatchKnobKind::takeFx)
            continue;
        const int track = patchInt(knob, IDs::Track, 0);
        plannedTracks.insert(track);
        if (kind == PatchKnobKind::track)
        {
            trackLevelTracks.insert(track);
            continue;
        }
        const int fx = patchInt(knob, IDs::FX, 0);
        // Several knobs on one effect make one request, named after the first of them, so the
        // effect is added once.
        const bool known = std::any_of(plan.fxRequests.begin(), plan.fxRequests.end(),
                                       [&](const PatchFxRequest& request)
                                       { return request.track == track && request.fx == fx; });
        if (!known)
            plan.fxRequests.push_back({track, fx, knob[IDs::Name].toString()});
    }

    const auto selected = selectedTrackIndices();
    int insertIndex = -1;
    if (loadMode == "below-track" && !selected.empty())
        insertIndex = selected.front() + 1;
    else if (loadMode == "on-track" && !selected.empty())
        insertIndex = selected.back() + 1;

    // A track-level knob keeps its track index, adding tracks up to it. An
    // index far past the project's end (a patch file can say anything) would
    // add tracks without end, so such a track is mapped like any other.
    const long long keptIndexLimit =
        static_cast<long long>(ReaperApi::CountTracks(nullptr)) + maxTracksAddedToKeepAnIndex;

    int position = 0;
    for (const int track : plannedTracks)
    {
        const int i = position++;
        // With 10 tracks in the project the limit is 266: index 265 is kept and tracks are added
        // up to it, while 266 falls through to the mapping below.
        if (trackLevelTracks.count(track) != 0 && track < keptIndexLimit)
        {
            while (ReaperApi::CountTracks(nullptr) <= track)
                appendTrack();
            plan.trackMap[track] = track;
        }
        else if (loadMode == "on-track" && i < static_cast<int>(selected.size()))
        {
            // With tracks 4 and 7 selected and patch tracks 0, 2 and 5, none of them track-level,
            // 0 goes to 4, 2 goes to 7, and 5 gets a new track at index 8.
            plan.trackMap[track] = selected[static_cast<size_t>(i)];
        }
        else if (insertIndex >= 0)
        {
            ReaperApi::InsertTrackAtIndex(insertIndex, true);
            plan.trackMap[track] = insertIndex++;
        }
        else
        {
            // The count is taken before appending because it is the index the new track will have.
            const int count = ReaperApi::CountTracks(nullptr);
            appendTrack();
            plan.trackMap[track] = count;
        }
    }

    for (const auto& request : plan.fxRequests)
    {
        const auto mapped = plan.trackMap.find(request.track);
        if (mapped == plan.trackMap.end())
            continue;
        auto* track = ReaperApi::GetTrack(nullptr, mapped->second);
        if (track == nullptr)
            continue;
        // The -1 asks for a new instance even if the track already has this effect, so existing
        // ones are left alone. The returned index can differ from the patch's and is what fxMap
        // records.
        const int index = ReaperApi::TrackFX_AddByName(track, request.name.toRawUTF8(), false, -1);
        // Without an fxMap entry the importer leaves out this effect's knobs and reports it among
        // the missing effects.
        if (index < 0)
            continue;
        // TrackFX_Show is not among the functions required above, hence its own test. The flag 2
        // hides the effect's floating window.
        if (ReaperApi::TrackFX_Show)
            ReaperApi::TrackFX_Show(track, index, 2);
        plan.fxMap[{request.track, request.fx}] = index;
    }
    return plan;
}

void restorePatchTrackFolders(const juce::ValueTree& patch, const PatchTrackPlan& plan)
{
    const auto records = patch.getChildWithName(IDs::PatchTracks);
    if (records.getNumChildren() == 0 ||
        !ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::SetMediaTrackInfo_Value,
                          ReaperApi::GetSetMediaTrackInfo_String))
        return;

    struct Record
    {
        int origIndex;
        long long nestLevel;
        juce::String trackName;
    };
    std::vector<Record> list;
    for (const auto& record : records)
        list.push_back({patchInt(record, IDs::origIndex, 0), patchInt(record, IDs::nestLevel, 0),
                        record[IDs::trackName].toString()});
    // The early return on no records guarantees an element to dereference here. Subtracting the
    // smallest level makes the outermost tracks level 0, even if the patch was saved from inside a
    // folder.
    const auto outermost =
        std::min_element(list.begin(), list.end(),
                         [](const Record& a, const Record& b) { return a.nestLevel < b.nestLevel; })
            ->nestLevel;
    for (auto& record : list)
        record.nestLevel -= outermost;

    for (size_t k = 0; k < list.size(); ++k)
    {
        const auto mapped = plan.trackMap.find(list[k].origIndex);
        if (mapped == plan.trackMap.end())
            continue;
        auto* track = ReaperApi::GetTrack(nullptr, mapped->second);
        if (track == nullptr)
            continue;
        // REAPER's folder depth is a change relative to the next track, not a level: levels 0, 1,
        // 2 give +1, +1, -2. Taking 0 after the last record closes the folders still open there.
        const long long next = k + 1 < list.size() ? list[k + 1].nestLevel : 0;
        if (const long long change = next - list[k].nestLevel; change != 0)
            ReaperApi::SetMediaTrackInfo_Value(track, "I_FOLDERDEPTH", static_cast<double>(change));
        // Only a track without a name takes the patch's, so a selected track that was reused keeps
        // the name it had.
        if (list[k].trackName.isNotEmpty() && readTrackName(track).isEmpty())
            setTrackName(track, list[k].trackName);
    }
}
