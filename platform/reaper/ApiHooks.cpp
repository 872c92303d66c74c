// plugin_register, actions and the console.

#include "platform/reaper/Api.h"
#include "platform/reaper/Commands.h"
#include "platform/reaper/State.h"

#include <algorithm>
#include <cstring>

namespace simreaper
{
namespace
{
template <typename T> int registerIn(std::vector<T>& list, T entry, bool remove, bool front)
{
    if (entry == nullptr)
        return 0;
    const auto it = std::find(list.begin(), list.end(), entry);
    if (remove)
    {
        if (it == list.end())
            return 0;
        list.erase(it);
        return 1;
    }
    if (it == list.end())
        list.insert(front ? list.begin() : list.end(), entry);
    return 1;
}

int registerCustomAction(Hooks& hooks, custom_action_register_t* record, bool remove)
{
    auto& actions = hooks.customActions;
    const auto same = std::find_if(actions.begin(), actions.end(),
                                   [record](const CustomAction& a) { return a.record == record; });
    if (remove)
    {
        if (same == actions.end())
            return 0;
        actions.erase(same);
        return 1;
    }
    if (record == nullptr || record->idStr == nullptr || record->idStr[0] == '\0')
        return 0;
    for (const auto& a : actions)
        if (std::strcmp(a.record->idStr, record->idStr) == 0)
            return 0;
    actions.push_back({record, hooks.nextCommandId++});
    return actions.back().commandId;
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int plugin_register(const char* name, void* infostruct)
{
    Locked s;
    if (!s || name == nullptr || name[0] == '\0')
        return 0;
    const bool remove = name[0] == '-';
    const bool front = name[0] == '<';
    const std::string kind = (remove || front) ? name + 1 : name;
    Hooks& hooks = s->hooks;
    if (kind == "timer")
        return registerIn(hooks.timers, reinterpret_cast<ReaperTimerCallback>(infostruct), remove,
                          front);
    if (kind == "hookcommand2")
        return registerIn(hooks.commands, reinterpret_cast<ReaperHookCommand2>(infostruct), remove,
                          front);
    if (kind == "accelerator")
        return registerIn(hooks.accelerators, static_cast<accelerator_register_t*>(infostruct),
                          remove, front);
    if (kind == "custom_action")
        return registerCustomAction(hooks, static_cast<custom_action_register_t*>(infostruct),
                                    remove);
    return 0;
}

void Main_OnCommand(int command, int flag)
{
    dispatchCommand(command, flag);
}

void ShowConsoleMsg(const char* msg)
{
    std::string appended;
    std::function<void(const std::string&)> listener;
    {
        Locked s;
        if (!s || msg == nullptr)
            return;
        if (msg[0] == '\0')
        {
            s->console.clear();
            return;
        }
        const bool quiet = std::strncmp(msg, "!SHOW:", 6) == 0;
        appended = quiet ? msg + 6 : msg;
        s->console += appended;
        s->consoleOpen = s->consoleOpen || !quiet;
        listener = s->consoleListener;
    }
    if (listener)
        listener(appended);
}
} // namespace simreaper::api
