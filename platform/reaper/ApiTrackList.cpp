// Adding, deleting, selecting and reordering tracks.

#include "platform/reaper/Api.h"
#include "platform/reaper/FxOps.h"
#include "platform/reaper/TrackOps.h"

#include <algorithm>

namespace simreaper
{
Track* insertTrack(State& state, Project* project, int index)
{
    Track* t = state.newTrack(project, false);
    index = std::clamp(index, 0, static_cast<int>(project->tracks.size()));
    project->tracks.insert(project->tracks.begin() + index, t);
    State::changed(project);
    return t;
}

namespace
{
void dropSendsTo(Track* target, Project* project)
{
    for (Track* t : project->tracks)
    {
        auto& sends = t->sends;
        sends.erase(std::remove_if(sends.begin(), sends.end(),
                                   [target](const Send* s) { return s->dest == target; }),
                    sends.end());
    }
}
} // namespace

void removeTrack(State& state, Track* track)
{
    Project* p = track->project;
    for (FxChain* chain : {&track->fx, &track->recordFx})
        while (!chain->fx.empty())
            removeFx(state, chain->fx.back());
    for (Item* item : track->items)
    {
        item->alive = false;
        for (Take* take : item->takes)
            take->alive = false;
    }
    for (Envelope* e : track->envelopes)
        e->alive = false;
    track->alive = false;
    p->tracks.erase(std::remove(p->tracks.begin(), p->tracks.end(), track), p->tracks.end());
    dropSendsTo(track, p);
    if (state.lastTouchedTrack == track)
        state.lastTouchedTrack = nullptr;
    State::changed(p);
}

bool isSelected(const Track* track)
{
    return track->info.at("I_SELECTED").v.i != 0;
}
} // namespace simreaper

namespace simreaper::api
{
void InsertTrackAtIndex(int idx, bool)
{
    Locked s;
    if (s)
        insertTrack(*s.state, s->current, idx);
}

void DeleteTrack(MediaTrack* tr)
{
    {
        Locked s;
        Track* t = s ? s->track(tr) : nullptr;
        if (t != nullptr && !t->isMaster)
            removeTrack(*s.state, t);
    }
    deliverWindowChanges();
}

void SetTrackSelected(MediaTrack* track, bool selected)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
        return;
    t->info.at("I_SELECTED").v.i = selected ? 1 : 0;
    State::changed(t->project);
}

void SetOnlyTrackSelected(MediaTrack* track)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
        return;
    t->project->master->info.at("I_SELECTED").v.i = 0;
    for (Track* other : t->project->tracks)
        other->info.at("I_SELECTED").v.i = 0;
    t->info.at("I_SELECTED").v.i = 1;
    State::changed(t->project);
}

int CountSelectedTracks(ReaProject* proj)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    if (p == nullptr)
        return 0;
    return static_cast<int>(std::count_if(p->tracks.begin(), p->tracks.end(), isSelected));
}

MediaTrack* GetSelectedTrack(ReaProject* proj, int seltrackidx)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    if (p == nullptr || seltrackidx < 0)
        return nullptr;
    for (Track* t : p->tracks)
        if (isSelected(t) && seltrackidx-- == 0)
            return handle(t);
    return nullptr;
}

namespace
{
// Folder changes for makePrevFolder 1 (children of the preceding track) and
// 2 (extend the folder the preceding track closes).
void applyFolderMode(std::vector<Track*>& moved, Track* before, int mode)
{
    if (before == nullptr || moved.empty())
        return;
    auto& beforeDepth = before->info.at("I_FOLDERDEPTH").v.i;
    auto& lastDepth = moved.back()->info.at("I_FOLDERDEPTH").v.i;
    if (mode == 1)
    {
        beforeDepth += 1;
        lastDepth -= 1;
    }
    else if (mode == 2 && beforeDepth < 0)
    {
        lastDepth += beforeDepth;
        beforeDepth = 0;
    }
}
} // namespace

bool ReorderSelectedTracks(int beforeTrackIdx, int makePrevFolder)
{
    Locked s;
    if (!s)
        return false;
    auto& tracks = s->current->tracks;
    std::vector<Track*> moved, rest;
    int insertAt = 0;
    for (int i = 0; i < static_cast<int>(tracks.size()); ++i)
    {
        Track* t = tracks[static_cast<size_t>(i)];
        if (isSelected(t))
            moved.push_back(t);
        else
        {
            rest.push_back(t);
            if (i < beforeTrackIdx)
                ++insertAt;
        }
    }
    if (moved.empty())
        return false;
    Track* before = insertAt > 0 ? rest[static_cast<size_t>(insertAt - 1)] : nullptr;
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    tracks = rest;
    applyFolderMode(moved, before, makePrevFolder);
    State::changed(s->current);
    return true;
}
} // namespace simreaper::api
