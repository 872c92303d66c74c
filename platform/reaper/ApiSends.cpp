// Sends, receives and hardware outputs.

#include "platform/reaper/Api.h"
#include "platform/reaper/Info.h"
#include "platform/reaper/State.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace simreaper
{
namespace
{
// Receives of a track: the sends of the project's tracks that go to it.
std::vector<Send*> receivesOf(const Track* t)
{
    std::vector<Send*> result;
    for (Track* other : t->project->tracks)
        for (Send* send : other->sends)
            if (send->dest == t)
                result.push_back(send);
    return result;
}

// Category < 0 receives, 0 sends, > 0 hardware outputs.
Send* findSend(Track* t, int category, int index)
{
    if (t == nullptr || index < 0)
        return nullptr;
    const std::vector<Send*> list =
        category < 0 ? receivesOf(t) : (category == 0 ? t->sends : t->hardwareOutputs);
    return index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

// The index of the UI functions: < 0 receives (-1 is the first), then hardware
// outputs, then sends.
Send* findUiSend(Track* t, int index)
{
    if (t == nullptr)
        return nullptr;
    if (index < 0)
        return findSend(t, -1, -1 - index);
    const int outputs = static_cast<int>(t->hardwareOutputs.size());
    return index < outputs ? t->hardwareOutputs[static_cast<size_t>(index)]
                           : findSend(t, 0, index - outputs);
}

double pointerValue(const void* pointer)
{
    return static_cast<double>(reinterpret_cast<std::intptr_t>(pointer));
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int GetTrackNumSends(MediaTrack* tr, int category)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr)
        return 0;
    if (category < 0)
        return static_cast<int>(receivesOf(t).size());
    return static_cast<int>(category == 0 ? t->sends.size() : t->hardwareOutputs.size());
}

int CreateTrackSend(MediaTrack* tr, MediaTrack* desttrInOptional)
{
    Locked s;
    Track* source = s ? s->track(tr) : nullptr;
    if (source == nullptr)
        return -1;
    Track* dest = nullptr;
    if (desttrInOptional != nullptr)
    {
        dest = s->track(desttrInOptional);
        if (dest == nullptr || dest == source || dest->project != source->project)
            return -1;
    }
    Send* send = s->newSend();
    send->source = source;
    send->dest = dest;
    auto& list = dest == nullptr ? source->hardwareOutputs : source->sends;
    list.push_back(send);
    State::changed(source->project);
    return static_cast<int>(list.size()) - 1;
}

bool RemoveTrackSend(MediaTrack* tr, int category, int sendidx)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    Send* send = findSend(t, category, sendidx);
    if (send == nullptr)
        return false;
    auto& list = send->dest == nullptr ? send->source->hardwareOutputs : send->source->sends;
    list.erase(std::remove(list.begin(), list.end(), send), list.end());
    State::changed(t->project);
    return true;
}

double GetTrackSendInfo_Value(MediaTrack* tr, int category, int sendidx, const char* parmname)
{
    Locked s;
    Send* send = findSend(s ? s->track(tr) : nullptr, category, sendidx);
    if (send == nullptr || parmname == nullptr)
        return 0.0;
    if (std::strcmp(parmname, "P_DESTTRACK") == 0)
        return pointerValue(send->dest);
    if (std::strcmp(parmname, "P_SRCTRACK") == 0)
        return pointerValue(send->source);
    InfoValue* value = findInfo(send->info, parmname);
    return value == nullptr ? 0.0 : value->get();
}

bool SetTrackSendInfo_Value(MediaTrack* tr, int category, int sendidx, const char* parmname,
                            double newvalue)
{
    Locked s;
    Send* send = findSend(s ? s->track(tr) : nullptr, category, sendidx);
    InfoValue* value = send == nullptr ? nullptr : findInfo(send->info, parmname);
    if (value == nullptr || value->readOnly)
        return false;
    value->set(newvalue);
    State::changed(send->source->project);
    return true;
}

void* GetSetTrackSendInfo(MediaTrack* tr, int category, int sendidx, const char* parmname,
                          void* setNewValue)
{
    Locked s;
    Send* send = findSend(s ? s->track(tr) : nullptr, category, sendidx);
    if (send == nullptr || parmname == nullptr)
        return nullptr;
    if (std::strcmp(parmname, "P_DESTTRACK") == 0)
        return handle(send->dest);
    if (std::strcmp(parmname, "P_SRCTRACK") == 0)
        return handle(send->source);
    InfoValue* value = findInfo(send->info, parmname);
    if (value == nullptr)
        return nullptr;
    if (setNewValue != nullptr)
    {
        std::memcpy(value->address(), setNewValue,
                    value->type == 'D' ? sizeof(double)
                                       : (value->type == 'I' ? sizeof(int) : sizeof(char)));
        State::changed(send->source->project);
    }
    return value->address();
}

bool GetTrackSendUIVolPan(MediaTrack* track, int send_index, double* volumeOut, double* panOut)
{
    Locked s;
    Send* send = findUiSend(s ? s->track(track) : nullptr, send_index);
    if (send == nullptr)
        return false;
    if (volumeOut != nullptr)
        *volumeOut = send->info.at("D_VOL").v.d;
    if (panOut != nullptr)
        *panOut = send->info.at("D_PAN").v.d;
    return true;
}

bool SetTrackSendUIVol(MediaTrack* track, int send_idx, double vol, int isend)
{
    Locked s;
    Send* send = findUiSend(s ? s->track(track) : nullptr, send_idx);
    if (send == nullptr)
        return false;
    send->info.at("D_VOL").v.d = std::max(0.0, vol);
    if (isend != 0)
        State::changed(send->source->project);
    return true;
}

bool SetTrackSendUIPan(MediaTrack* track, int send_idx, double pan, int isend)
{
    Locked s;
    Send* send = findUiSend(s ? s->track(track) : nullptr, send_idx);
    if (send == nullptr)
        return false;
    send->info.at("D_PAN").v.d = std::clamp(pan, -1.0, 1.0);
    if (isend != 0)
        State::changed(send->source->project);
    return true;
}
} // namespace simreaper::api
