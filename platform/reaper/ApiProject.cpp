// Projects, transport and tempo.

#include "platform/reaper/Api.h"
#include "platform/reaper/State.h"

#include <map>

namespace simreaper::api
{
ReaProject* EnumProjects(int idx, char* projfnOutOptional, int projfnOutOptional_sz)
{
    Locked s;
    if (!s)
        return nullptr;
    Project* p = nullptr;
    if (idx == -1)
        p = s->current;
    else if (idx >= 0 && idx < static_cast<int>(s->tabs.size()))
        p = s->tabs[static_cast<size_t>(idx)];
    if (p == nullptr)
        return nullptr;
    copyOut(projfnOutOptional, projfnOutOptional_sz, p->path);
    return handle(p);
}

int CountTracks(ReaProject* projOptional)
{
    Locked s;
    Project* p = s ? s->project(projOptional) : nullptr;
    return p == nullptr ? 0 : static_cast<int>(p->tracks.size());
}

int GetNumTracks()
{
    return CountTracks(nullptr);
}

int GetProjectStateChangeCount(ReaProject* proj)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    return p == nullptr ? 0 : p->stateChangeCount;
}

double GetPlayPosition()
{
    Locked s;
    return s ? s->current->playPosition : 0.0;
}

int GetPlayState()
{
    Locked s;
    return s ? s->current->playState : 0;
}

double Master_GetTempo()
{
    Locked s;
    return s ? s->current->tempo : 120.0;
}

double TimeMap_timeToQN(double tpos)
{
    // A constant tempo: seconds times beats per second.
    return tpos * Master_GetTempo() / 60.0;
}

MediaTrack* GetTrack(ReaProject* proj, int trackidx)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    if (p == nullptr || trackidx < 0 || trackidx >= static_cast<int>(p->tracks.size()))
        return nullptr;
    return handle(p->tracks[static_cast<size_t>(trackidx)]);
}

MediaTrack* GetMasterTrack(ReaProject* proj)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    return p == nullptr ? nullptr : handle(p->master);
}

namespace
{
bool isKnownProjectSetting(const std::string& key)
{
    static const char* const keys[] = {"PROJECT_TCP_UI_FLAGS", "PROJECT_SRATE", "PROJECT_SRATE_USE",
                                       "READONLY"};
    for (const char* k : keys)
        if (key == k)
            return true;
    return key.rfind("RENDER_", 0) == 0;
}
} // namespace

double GetSetProjectInfo(ReaProject* project, const char* desc, double value, bool is_set)
{
    Locked s;
    Project* p = s ? s->project(project) : nullptr;
    if (p == nullptr || desc == nullptr)
        return 0.0;
    const std::string key = desc;
    if (key == "DIRTY")
    {
        if (is_set)
            p->dirty = value != 0.0;
        return p->dirty ? 1.0 : 0.0;
    }
    if (!isKnownProjectSetting(key))
        return 0.0;
    if (is_set)
    {
        p->settings[key] = value;
        State::changed(p);
    }
    const auto it = p->settings.find(key);
    return it == p->settings.end() ? 0.0 : it->second;
}

const char* GetResourcePath()
{
    Locked s;
    return s ? s->resourcePath.c_str() : "";
}

void TrackList_AdjustWindows(bool)
{
    Locked s;
    if (s)
        ++s->windowAdjustments;
}

void UpdateArrange()
{
    Locked s;
    if (s)
        ++s->windowAdjustments;
}

void Undo_OnStateChangeEx(const char* descchange, int whichStates, int trackparm)
{
    Locked s;
    if (!s)
        return;
    s->current->undoPoints.push_back(
        {descchange == nullptr ? "" : descchange, whichStates, trackparm});
    State::changed(s->current);
}
} // namespace simreaper::api
