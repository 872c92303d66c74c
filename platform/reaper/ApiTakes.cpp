// Media items, takes and take FX.

#include "platform/reaper/Api.h"
#include "platform/reaper/FxAddress.h"
#include "platform/reaper/FxOps.h"

namespace simreaper
{
namespace
{
Fx* takeFx(Locked& s, MediaItem_Take* take, int fx)
{
    return s ? resolveTakeFx(s->take(take), fx) : nullptr;
}

// Items of the project in track order, then item order.
std::vector<Item*> projectItems(Project* p)
{
    std::vector<Item*> items;
    for (Track* t : p->tracks)
        items.insert(items.end(), t->items.begin(), t->items.end());
    return items;
}

template <typename T> T* at(const std::vector<T*>& list, int index)
{
    return (index >= 0 && index < static_cast<int>(list.size())) ? list[static_cast<size_t>(index)]
                                                                 : nullptr;
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int CountTrackMediaItems(MediaTrack* track)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    return t == nullptr ? 0 : static_cast<int>(t->items.size());
}

MediaItem* GetTrackMediaItem(MediaTrack* tr, int itemidx)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    return t == nullptr ? nullptr : handle(at(t->items, itemidx));
}

int CountMediaItems(ReaProject* proj)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    return p == nullptr ? 0 : static_cast<int>(projectItems(p).size());
}

MediaItem* GetMediaItem(ReaProject* proj, int itemidx)
{
    Locked s;
    Project* p = s ? s->project(proj) : nullptr;
    return p == nullptr ? nullptr : handle(at(projectItems(p), itemidx));
}

MediaTrack* GetMediaItem_Track(MediaItem* item)
{
    Locked s;
    Item* i = s ? s->item(item) : nullptr;
    return i == nullptr ? nullptr : handle(i->track);
}

int CountTakes(MediaItem* item)
{
    Locked s;
    Item* i = s ? s->item(item) : nullptr;
    return i == nullptr ? 0 : static_cast<int>(i->takes.size());
}

MediaItem_Take* GetMediaItemTake(MediaItem* item, int tk)
{
    Locked s;
    Item* i = s ? s->item(item) : nullptr;
    return i == nullptr ? nullptr : handle(at(i->takes, tk));
}

MediaItem_Take* GetTake(MediaItem* item, int takeidx)
{
    return GetMediaItemTake(item, takeidx);
}

int TakeFX_GetCount(MediaItem_Take* take)
{
    Locked s;
    Take* t = s ? s->take(take) : nullptr;
    return t == nullptr ? 0 : static_cast<int>(t->fx.fx.size());
}

bool TakeFX_GetFXName(MediaItem_Take* take, int fx, char* bufOut, int bufOut_sz)
{
    Locked s;
    return fxNameOut(takeFx(s, take, fx), bufOut, bufOut_sz);
}

GUID* TakeFX_GetFXGUID(MediaItem_Take* take, int fx)
{
    Locked s;
    Fx* f = takeFx(s, take, fx);
    return f == nullptr ? nullptr : &f->guid;
}

int TakeFX_GetNumParams(MediaItem_Take* take, int fx)
{
    Locked s;
    return paramCount(takeFx(s, take, fx));
}

bool TakeFX_GetParamName(MediaItem_Take* take, int fx, int param, char* bufOut, int bufOut_sz)
{
    Locked s;
    return paramNameOut(takeFx(s, take, fx), param, bufOut, bufOut_sz);
}

double TakeFX_GetParamNormalized(MediaItem_Take* take, int fx, int param)
{
    Locked s;
    return normalizedOf(takeFx(s, take, fx), param);
}

bool TakeFX_SetParamNormalized(MediaItem_Take* take, int fx, int param, double value)
{
    Locked s;
    Fx* f = takeFx(s, take, fx);
    if (paramOf(f, param) == nullptr)
        return false;
    setNormalized(*s.state, f, param, value);
    return true;
}

bool TakeFX_GetFormattedParamValue(MediaItem_Take* take, int fx, int param, char* bufOut,
                                   int bufOut_sz)
{
    Locked s;
    return formattedOut(takeFx(s, take, fx), param, bufOut, bufOut_sz);
}

bool TakeFX_FormatParamValueNormalized(MediaItem_Take* take, int fx, int param, double value,
                                       char* bufOut, int bufOut_sz)
{
    Locked s;
    return formatNormalizedOut(takeFx(s, take, fx), param, value, bufOut, bufOut_sz);
}

bool TakeFX_GetNamedConfigParm(MediaItem_Take* take, int fx, const char* parmname,
                               char* bufOutNeedBig, int bufOutNeedBig_sz)
{
    Locked s;
    return namedConfigOut(takeFx(s, take, fx), parmname, bufOutNeedBig, bufOutNeedBig_sz);
}
} // namespace simreaper::api
