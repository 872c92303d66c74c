// What the user did last: MIDI input history, the last touched parameter and
// track, the focused FX window.

#include "platform/reaper/Api.h"
#include "platform/reaper/FxAddress.h"
#include "platform/reaper/State.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace simreaper
{
namespace
{
void set(int* out, int value)
{
    if (out != nullptr)
        *out = value;
}

template <typename T> int position(const std::vector<T*>& list, const T* entry)
{
    const auto it = std::find(list.begin(), list.end(), entry);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool isLive(State& s, Fx* fx)
{
    if (fx == nullptr || !fx->alive)
        return false;
    return fx->take != nullptr ? s.take(handle(fx->take)) != nullptr
                               : s.track(handle(fx->track)) != nullptr;
}

bool isOpen(const Fx* fx)
{
    return fx->floating ||
           (fx->take == nullptr && fx->track->chainWindowOpen && fx->track->chainSelected == fx);
}

// Track, item, take and FX of an FX as GetTouchedOrFocusedFX reports them.
void locate(const Fx* fx, int* track, int* item, int* take, int* index)
{
    set(track, State::indexOf(fx->track));
    set(item, fx->take == nullptr ? -1 : position(fx->track->items, fx->take->item));
    set(take, fx->take == nullptr ? -1 : position(fx->take->item->takes, fx->take));
    set(index, addressOf(fx));
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int MIDI_GetRecentInputEvent(int idx, char* bufOut, int* bufOut_sz, int* tsOut, int* devIdxOut,
                             double* projPosOut, int* projLoopCntOut)
{
    Locked s;
    if (!s)
        return 0;
    if (idx == 0)
        s->midiSnapshot.assign(s->midiHistory.rbegin(), s->midiHistory.rend());
    if (idx < 0 || idx >= static_cast<int>(s->midiSnapshot.size()))
        return 0;
    const MidiEvent& e = s->midiSnapshot[static_cast<size_t>(idx)];
    if (bufOut != nullptr && bufOut_sz != nullptr)
    {
        const int length = std::min(*bufOut_sz, static_cast<int>(e.bytes.size()));
        if (length > 0)
            std::memcpy(bufOut, e.bytes.data(), static_cast<size_t>(length));
        *bufOut_sz = std::max(length, 0);
    }
    // Far older than an int can say reads as the oldest time an int holds.
    const std::int64_t age = std::max<std::int64_t>(e.time - s->midiNow, INT_MIN);
    set(tsOut, static_cast<int>(age));
    set(devIdxOut, e.device);
    if (projPosOut != nullptr)
        *projPosOut = e.projectPosition;
    set(projLoopCntOut, e.loopCount);
    return e.sequence;
}

bool GetTouchedOrFocusedFX(int mode, int* trackidxOut, int* itemidxOut, int* takeidxOut,
                           int* fxidxOut, int* parmOut)
{
    Locked s;
    if (!s)
        return false;
    if (mode == 0)
    {
        Fx* fx = s->lastTouched.fx;
        if (!isLive(*s.state, fx))
            return false;
        locate(fx, trackidxOut, itemidxOut, takeidxOut, fxidxOut);
        set(parmOut, s->lastTouched.param);
        return true;
    }
    Fx* fx = s->focused.fx;
    if (mode != 1 || !isLive(*s.state, fx) || !isOpen(fx))
        return false;
    locate(fx, trackidxOut, itemidxOut, takeidxOut, fxidxOut);
    set(parmOut, s->focused.stillFocused ? 0 : 1);
    return true;
}

bool GetLastTouchedFX(int* tracknumberOut, int* fxnumberOut, int* paramnumberOut)
{
    Locked s;
    Fx* fx = s ? s->lastTouched.fx : nullptr;
    if (!s || !isLive(*s.state, fx))
        return false;
    int track = 0, item = -1, take = -1, index = 0;
    locate(fx, &track, &item, &take, &index);
    if (fx->take == nullptr)
    {
        set(tracknumberOut, track + 1);
        set(fxnumberOut, index);
    }
    else
    {
        set(tracknumberOut, (track + 1) | ((item + 1) << 16));
        set(fxnumberOut, (index & 0xFFFF) | (take << 16));
    }
    set(paramnumberOut, s->lastTouched.param);
    return true;
}

MediaTrack* GetLastTouchedTrack()
{
    Locked s;
    return s ? handle(s->track(handle(s->lastTouchedTrack))) : nullptr;
}
} // namespace simreaper::api
