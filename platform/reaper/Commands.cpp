#include "platform/reaper/Commands.h"

#include "platform/reaper/State.h"
#include "platform/reaper/TrackOps.h"

#include <algorithm>

namespace simreaper
{
namespace
{
void transport(Project* p, int command)
{
    int& state = p->playState;
    switch (command)
    {
    case 1007: // play
        state = 1;
        break;
    case 1008: // pause
        state = (state & 2) != 0 ? 1 : 2;
        break;
    case 1016: // stop
        state = 0;
        break;
    case 40044: // play/stop
        state = state != 0 ? 0 : 1;
        break;
    case 40073: // play/pause
        state = (state & 1) != 0 && (state & 2) == 0 ? 2 : 1;
        break;
    default:
        break;
    }
}

void save(State& s, Project* p, bool saveAs)
{
    if (p->path.empty() || (saveAs && !s.saveAsPath.empty()))
        p->path = s.saveAsPath.empty() ? s.resourcePath + "/Untitled.RPP" : s.saveAsPath;
    p->dirty = false;
}

std::vector<MediaTrack*> selectedTracks(const Project* p)
{
    std::vector<MediaTrack*> selected;
    for (Track* t : p->tracks)
        if (isSelected(t))
            selected.push_back(handle(t));
    return selected;
}

void perform(State& s, int command)
{
    Project* p = s.current;
    if (command == 40026 || command == 40022)
        save(s, p, command == 40022);
    else
        transport(p, command);
}
} // namespace

bool dispatchCommand(int command, int flag)
{
    std::vector<ReaperHookCommand2> hooks;
    {
        Locked s;
        if (!s)
            return false;
        hooks = s->hooks.commands;
    }
    KbdSectionInfo mainSection{0};
    bool handled = false;
    for (auto hook : hooks)
    {
        {
            Locked s;
            const auto& live = s->hooks.commands;
            if (std::find(live.begin(), live.end(), hook) == live.end())
                continue;
        }
        if (hook(&mainSection, command, 0, 0, 0, nullptr))
        {
            handled = true;
            break;
        }
    }
    Locked s;
    if (!s)
        return handled;
    s->commandsRun.push_back({command, flag, handled, selectedTracks(s->current)});
    if (!handled)
        perform(*s.state, command);
    return handled;
}
} // namespace simreaper
