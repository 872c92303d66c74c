// Track FX: the chain, names, parameters, windows and parameter envelopes.

#include "platform/reaper/Api.h"
#include "platform/reaper/FxAddress.h"
#include "platform/reaper/FxCatalog.h"
#include "platform/reaper/FxOps.h"

namespace simreaper
{
namespace
{
// The FX at a track FX index, with the lock held by the caller.
Fx* trackFx(Locked& s, MediaTrack* track, int fx)
{
    return s ? resolveTrackFx(s->track(track), fx) : nullptr;
}

bool reportsNormalized(const Fx* fx, int param)
{
    return fx->nativeIsNormalized || param >= fx->ownParamCount;
}

int findInChain(const FxChain& chain, const std::optional<FxDefinition>& definition,
                const std::string& name)
{
    for (size_t i = 0; i < chain.fx.size(); ++i)
    {
        const Fx* fx = chain.fx[i];
        const bool match = definition
                               ? fx->identity == definition->identity
                               : (sameName(fx->addedAs, name) || sameName(fx->displayName(), name));
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int TrackFX_GetCount(MediaTrack* track)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    return t == nullptr ? 0 : static_cast<int>(t->fx.fx.size());
}

bool TrackFX_GetFXName(MediaTrack* track, int fx, char* bufOut, int bufOut_sz)
{
    Locked s;
    return fxNameOut(trackFx(s, track, fx), bufOut, bufOut_sz);
}

GUID* TrackFX_GetFXGUID(MediaTrack* track, int fx)
{
    Locked s;
    Fx* f = trackFx(s, track, fx);
    return f == nullptr ? nullptr : &f->guid;
}

int TrackFX_GetNumParams(MediaTrack* track, int fx)
{
    Locked s;
    return paramCount(trackFx(s, track, fx));
}

bool TrackFX_GetParamName(MediaTrack* track, int fx, int param, char* bufOut, int bufOut_sz)
{
    Locked s;
    return paramNameOut(trackFx(s, track, fx), param, bufOut, bufOut_sz);
}

double TrackFX_GetParamNormalized(MediaTrack* track, int fx, int param)
{
    Locked s;
    return normalizedOf(trackFx(s, track, fx), param);
}

bool TrackFX_SetParamNormalized(MediaTrack* track, int fx, int param, double value)
{
    Locked s;
    Fx* f = trackFx(s, track, fx);
    if (paramOf(f, param) == nullptr)
        return false;
    setNormalized(*s.state, f, param, value);
    return true;
}

bool TrackFX_EndParamEdit(MediaTrack* track, int fx, int param)
{
    Locked s;
    return paramOf(trackFx(s, track, fx), param) != nullptr;
}

bool TrackFX_SetParam(MediaTrack* track, int fx, int param, double val)
{
    Locked s;
    Fx* f = trackFx(s, track, fx);
    FxParam* p = paramOf(f, param);
    if (p == nullptr)
        return false;
    setNormalized(*s.state, f, param, reportsNormalized(f, param) ? val : p->toNormalized(val));
    return true;
}

double TrackFX_GetParam(MediaTrack* track, int fx, int param, double* minvalOut, double* maxvalOut)
{
    Locked s;
    Fx* f = trackFx(s, track, fx);
    FxParam* p = paramOf(f, param);
    const bool normalized = p == nullptr || reportsNormalized(f, param);
    if (minvalOut != nullptr)
        *minvalOut = normalized ? 0.0 : p->min;
    if (maxvalOut != nullptr)
        *maxvalOut = normalized ? 1.0 : p->max;
    if (p == nullptr)
        return -1.0;
    return normalized ? p->normalized : p->toNative(p->normalized);
}

bool TrackFX_GetFormattedParamValue(MediaTrack* track, int fx, int param, char* bufOut,
                                    int bufOut_sz)
{
    Locked s;
    return formattedOut(trackFx(s, track, fx), param, bufOut, bufOut_sz);
}

bool TrackFX_FormatParamValueNormalized(MediaTrack* track, int fx, int param, double value,
                                        char* bufOut, int bufOut_sz)
{
    Locked s;
    return formatNormalizedOut(trackFx(s, track, fx), param, value, bufOut, bufOut_sz);
}

bool TrackFX_GetNamedConfigParm(MediaTrack* track, int fx, const char* parmname,
                                char* bufOutNeedBig, int bufOutNeedBig_sz)
{
    Locked s;
    return namedConfigOut(trackFx(s, track, fx), parmname, bufOutNeedBig, bufOutNeedBig_sz);
}

TrackEnvelope* GetFXEnvelope(MediaTrack* track, int fxindex, int parameterindex, bool create)
{
    Locked s;
    Fx* f = trackFx(s, track, fxindex);
    if (f == nullptr)
        return nullptr;
    const bool existed = f->envelopes.count(parameterindex) != 0;
    Envelope* e = fxEnvelope(*s.state, f, parameterindex, create);
    if (e != nullptr && create)
        e->recorded = false;
    if (e != nullptr && create && !existed)
        State::changed(f->track->project);
    return handle(e);
}

bool TrackFX_Delete(MediaTrack* track, int fx)
{
    bool removed = false;
    {
        Locked s;
        if (Fx* f = trackFx(s, track, fx))
        {
            removeFx(*s.state, f);
            State::changed(f->track->project);
            removed = true;
        }
    }
    deliverWindowChanges();
    return removed;
}

int TrackFX_AddByName(MediaTrack* track, const char* fxname, bool recFX, int instantiate)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr || fxname == nullptr)
        return -1;
    FxChain& chain = recFX ? t->recordFx : t->fx;
    const int flag = recFX ? recordChainFlag : 0;
    const auto definition = resolveFxName(s->resourcePath, fxname);
    if (instantiate >= 0)
    {
        const int existing = findInChain(chain, definition, fxname);
        if (existing >= 0 || instantiate == 0)
            return existing < 0 ? -1 : existing + flag;
    }
    if (!definition)
        return -1;
    const int position =
        instantiate <= -1000 ? -(instantiate + 1000) : static_cast<int>(chain.fx.size());
    Fx* f = insertFx(*s.state, chain, position, t, nullptr, recFX);
    instantiateFx(*f, *definition, fxname);
    State::changed(t->project);
    return addressOf(f);
}

HWND TrackFX_GetFloatingWindow(MediaTrack* track, int index)
{
    Locked s;
    Fx* f = trackFx(s, track, index);
    return (f != nullptr && f->floating) ? ferrulo::window::handleOf(f->window) : nullptr;
}

bool TrackFX_GetOpen(MediaTrack* track, int fx)
{
    Locked s;
    Fx* f = trackFx(s, track, fx);
    return f != nullptr &&
           (f->floating || (f->track->chainWindowOpen && f->track->chainSelected == f));
}

void TrackFX_Show(MediaTrack* track, int index, int showFlag)
{
    {
        Locked s;
        Track* t = s ? s->track(track) : nullptr;
        Fx* f = trackFx(s, track, index);
        if (t != nullptr && showFlag == 0)
            t->chainWindowOpen = false;
        if (f == nullptr)
            return;
        if (showFlag == 1)
        {
            t->chainWindowOpen = true;
            t->chainSelected = f;
            s->focused = {f, true};
        }
        else if (showFlag == 2 || showFlag == 3)
        {
            const bool floating = showFlag == 3;
            if (floating)
                s->focused = {f, true};
            if (f->floating != floating)
            {
                f->floating = floating;
                f->window.open = floating;
                s->noteWindowChange(f);
            }
        }
    }
    deliverWindowChanges();
}
} // namespace simreaper::api
