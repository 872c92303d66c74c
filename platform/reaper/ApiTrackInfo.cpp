// Track names, GUIDs, attributes, faders and automation modes.

#include "platform/reaper/Api.h"
#include "platform/reaper/EnvelopeChunk.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/Info.h"
#include "platform/reaper/State.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace simreaper
{
namespace
{
Track* folderParent(const Track* t)
{
    std::vector<Track*> open;
    for (Track* other : t->project->tracks)
    {
        if (other == t)
            return open.empty() ? nullptr : open.back();
        const int depth = other->info.at("I_FOLDERDEPTH").v.i;
        if (depth > 0)
            open.push_back(other);
        for (int i = depth; i < 0 && !open.empty(); ++i)
            open.pop_back();
    }
    return nullptr;
}

int trackNumber(const Track* t)
{
    const int index = State::indexOf(t);
    return index == -1 ? -1 : index + 1;
}

bool isStringKey(const std::string& key)
{
    return key.rfind("P_EXT:", 0) == 0 || key == "P_ICON" || key == "P_TCP_LAYOUT" ||
           key == "P_MCP_LAYOUT";
}

char* heapCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string trackChunk(const Track* t)
{
    return "<TRACK\nNAME \"" + t->name + "\"\nTRACKID " + guidToString(t->guid) + "\n>\n";
}

void applyTrackChunk(Track* t, const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("NAME ", 0) == 0)
        {
            std::string name = line.substr(5);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            t->name = name;
        }
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
void stringToGuid(const char* str, GUID* g)
{
    if (g != nullptr && !parseGuid(str, g))
        *g = GUID{};
}

bool GetTrackName(MediaTrack* track, char* bufOut, int bufOut_sz)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
    {
        copyOut(bufOut, bufOut_sz, "");
        return false;
    }
    if (t->isMaster)
        copyOut(bufOut, bufOut_sz, "MASTER");
    else if (t->name.empty())
        copyOut(bufOut, bufOut_sz, "Track " + std::to_string(trackNumber(t)));
    else
        copyOut(bufOut, bufOut_sz, t->name);
    return true;
}

GUID* GetTrackGUID(MediaTrack* tr)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    return t == nullptr ? nullptr : &t->guid;
}

double GetMediaTrackInfo_Value(MediaTrack* tr, const char* parmname)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr || parmname == nullptr)
        return 0.0;
    if (std::strcmp(parmname, "IP_TRACKNUMBER") == 0)
        return trackNumber(t);
    InfoValue* value = findInfo(t->info, parmname);
    return value == nullptr ? 0.0 : value->get();
}

bool SetMediaTrackInfo_Value(MediaTrack* tr, const char* parmname, double newvalue)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    InfoValue* value = t == nullptr ? nullptr : findInfo(t->info, parmname);
    if (value == nullptr || value->readOnly)
        return false;
    if (std::strcmp(parmname, "I_AUTOMODE") == 0 && (newvalue < 0 || newvalue > 5))
        return false;
    value->set(newvalue);
    State::changed(t->project);
    return true;
}

void* GetSetMediaTrackInfo(MediaTrack* tr, const char* parmname, void* setNewValue)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr || parmname == nullptr)
        return nullptr;
    const std::string key = parmname;
    if (key == "P_NAME")
    {
        if (setNewValue != nullptr && !t->isMaster)
        {
            t->name = static_cast<const char*>(setNewValue);
            State::changed(t->project);
        }
        return t->name.data();
    }
    if (key == "GUID")
    {
        if (setNewValue != nullptr)
        {
            std::memcpy(&t->guid, setNewValue, sizeof(GUID));
            State::changed(t->project);
        }
        return &t->guid;
    }
    if (key == "P_PROJECT")
        return handle(t->project);
    if (key == "P_PARTRACK")
        return handle(folderParent(t));
    if (key == "IP_TRACKNUMBER")
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(trackNumber(t)));
    InfoValue* value = findInfo(t->info, parmname);
    if (value == nullptr)
        return nullptr;
    if (setNewValue != nullptr)
    {
        if (value->readOnly)
            return nullptr;
        std::memcpy(value->address(), setNewValue,
                    value->type == 'D' ? sizeof(double)
                                       : (value->type == 'I' ? sizeof(int) : sizeof(char)));
        State::changed(t->project);
    }
    return value->address();
}

bool GetSetMediaTrackInfo_String(MediaTrack* tr, const char* parmname, char* stringNeedBig,
                                 bool setNewValue)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr || parmname == nullptr || stringNeedBig == nullptr)
        return false;
    const std::string key = parmname;
    if (key == "P_NAME")
    {
        if (!setNewValue)
        {
            copyOut(stringNeedBig, unsizedStringCapacity, t->isMaster ? "" : t->name);
            return true;
        }
        if (t->isMaster)
            return false;
        t->name = stringNeedBig;
        State::changed(t->project);
        return true;
    }
    if (key == "GUID")
    {
        if (setNewValue)
            return false;
        copyOut(stringNeedBig, unsizedStringCapacity, guidToString(t->guid));
        return true;
    }
    if (!isStringKey(key))
        return false;
    if (setNewValue)
    {
        t->strings[key] = stringNeedBig;
        State::changed(t->project);
        return true;
    }
    const auto it = t->strings.find(key);
    if (it == t->strings.end() && key.rfind("P_EXT:", 0) == 0)
        return false;
    copyOut(stringNeedBig, unsizedStringCapacity, it == t->strings.end() ? "" : it->second);
    return true;
}

bool GetTrackUIVolPan(MediaTrack* track, double* volumeOut, double* panOut)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
        return false;
    if (volumeOut != nullptr)
        *volumeOut = t->info.at("D_VOL").v.d;
    if (panOut != nullptr)
        *panOut = t->info.at("D_PAN").v.d;
    return true;
}

double SetTrackUIVolume(MediaTrack* track, double volume, bool relative, bool done, int)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
        return 0.0;
    double& value = t->info.at("D_VOL").v.d;
    value = std::max(0.0, relative ? value + volume : volume);
    if (done)
        State::changed(t->project);
    return value;
}

double SetTrackUIPan(MediaTrack* track, double pan, bool relative, bool done, int)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr)
        return 0.0;
    double& value = t->info.at("D_PAN").v.d;
    value = std::clamp(relative ? value + pan : pan, -1.0, 1.0);
    if (done)
        State::changed(t->project);
    return value;
}

void SetTrackAutomationMode(MediaTrack* tr, int mode)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr || mode < 0 || mode > 5)
        return;
    t->info.at("I_AUTOMODE").v.i = mode;
    State::changed(t->project);
}

int GetTrackAutomationMode(MediaTrack* tr)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    return t == nullptr ? 0 : t->info.at("I_AUTOMODE").v.i;
}

char* GetSetObjectState(void* obj, const char* str)
{
    Locked s;
    if (!s || obj == nullptr || str == nullptr)
        return nullptr;
    const bool get = str[0] == '\0';
    if (Envelope* e = s->envelope(static_cast<TrackEnvelope*>(obj)))
    {
        if (get)
            return heapCopy(renderEnvelopeChunk(*e));
        if (applyEnvelopeChunk(*e, str))
            State::changed(e->track->project);
        return nullptr;
    }
    if (Track* t = s->track(static_cast<MediaTrack*>(obj)))
    {
        if (get)
            return heapCopy(trackChunk(t));
        applyTrackChunk(t, str);
        State::changed(t->project);
    }
    return nullptr;
}

void FreeHeapPtr(void* ptr)
{
    std::free(ptr);
}
} // namespace simreaper::api
