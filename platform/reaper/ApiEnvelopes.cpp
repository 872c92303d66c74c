// Track and FX parameter envelopes.

#include "platform/reaper/Api.h"
#include "platform/reaper/EnvelopeChunk.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/State.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace simreaper
{
namespace
{
bool flagKey(Envelope* e, const std::string& key, bool*& flag)
{
    if (key == "ACTIVE")
        flag = &e->active;
    else if (key == "ARM")
        flag = &e->armed;
    else if (key == "VISIBLE")
        flag = &e->visible;
    else if (key == "SHOWLANE")
        flag = &e->ownLane;
    else
        return false;
    return true;
}

struct Evaluation
{
    double value = 0.0;
    double slope = 0.0;      // per second
    double validFor = 1e300; // seconds until the next point
};

Evaluation evaluate(const Envelope& e, double time)
{
    const auto& points = e.points;
    if (points.empty())
        return {e.defaultValue, 0.0, 1e300};
    if (time < points.front().time)
        return {points.front().value, 0.0, points.front().time - time};
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];
        if (time >= b.time)
            continue;
        if (a.shape == 1 || b.time <= a.time)
            return {a.value, 0.0, b.time - time};
        const double slope = (b.value - a.value) / (b.time - a.time);
        return {a.value + slope * (time - a.time), slope, b.time - time};
    }
    return {points.back().value, 0.0, 1e300};
}
} // namespace
} // namespace simreaper

namespace simreaper::api
{
int CountTrackEnvelopes(MediaTrack* track)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    return t == nullptr ? 0 : static_cast<int>(t->envelopes.size());
}

TrackEnvelope* GetTrackEnvelope(MediaTrack* track, int envidx)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr || envidx < 0 || envidx >= static_cast<int>(t->envelopes.size()))
        return nullptr;
    return handle(t->envelopes[static_cast<size_t>(envidx)]);
}

TrackEnvelope* GetTrackEnvelopeByName(MediaTrack* track, const char* envname)
{
    Locked s;
    Track* t = s ? s->track(track) : nullptr;
    if (t == nullptr || envname == nullptr)
        return nullptr;
    for (Envelope* e : t->envelopes)
        if (e->name == envname)
            return handle(e);
    return nullptr;
}

TrackEnvelope* GetTrackEnvelopeByChunkName(MediaTrack* tr, const char* cfgchunkname_or_guid)
{
    Locked s;
    Track* t = s ? s->track(tr) : nullptr;
    if (t == nullptr || cfgchunkname_or_guid == nullptr)
        return nullptr;
    const std::string key = cfgchunkname_or_guid;
    for (Envelope* e : t->envelopes)
        if (key == "<" + e->tag || key == guidToString(e->guid))
            return handle(e);
    return nullptr;
}

bool GetSetEnvelopeInfo_String(TrackEnvelope* env, const char* parmname, char* stringNeedBig,
                               bool setNewValue)
{
    Locked s;
    Envelope* e = s ? s->envelope(env) : nullptr;
    if (e == nullptr || parmname == nullptr || stringNeedBig == nullptr)
        return false;
    const std::string key = parmname;
    bool* flag = nullptr;
    if (flagKey(e, key, flag))
    {
        if (setNewValue)
        {
            *flag = std::atoi(stringNeedBig) != 0;
            State::changed(e->track->project);
        }
        else
            copyOut(stringNeedBig, unsizedStringCapacity, *flag ? "1" : "0");
        return true;
    }
    if ((key == "GUID" || key == "ENVELOPENAME") && !setNewValue)
    {
        copyOut(stringNeedBig, unsizedStringCapacity,
                key == "GUID" ? guidToString(e->guid) : e->name);
        return true;
    }
    if (key.rfind("P_EXT:", 0) != 0)
        return false;
    if (setNewValue)
    {
        e->extensions[key] = stringNeedBig;
        return true;
    }
    const auto it = e->extensions.find(key);
    if (it == e->extensions.end())
        return false;
    copyOut(stringNeedBig, unsizedStringCapacity, it->second);
    return true;
}

bool GetEnvelopeStateChunk(TrackEnvelope* env, char* strNeedBig, int strNeedBig_sz, bool)
{
    Locked s;
    Envelope* e = s ? s->envelope(env) : nullptr;
    if (e == nullptr || strNeedBig == nullptr || strNeedBig_sz <= 0)
        return false;
    // A chunk that does not fit is cut to the buffer, and the call fails.
    const auto chunk = renderEnvelopeChunk(*e);
    copyOut(strNeedBig, strNeedBig_sz, chunk);
    return chunk.size() < static_cast<size_t>(strNeedBig_sz);
}

bool SetEnvelopeStateChunk(TrackEnvelope* env, const char* str, bool)
{
    Locked s;
    Envelope* e = s ? s->envelope(env) : nullptr;
    if (e == nullptr || str == nullptr || !applyEnvelopeChunk(*e, str))
        return false;
    State::changed(e->track->project);
    return true;
}

int CountEnvelopePoints(TrackEnvelope* envelope)
{
    Locked s;
    Envelope* e = s ? s->envelope(envelope) : nullptr;
    return e == nullptr ? 0 : static_cast<int>(e->points.size());
}

bool DeleteEnvelopePointRange(TrackEnvelope* envelope, double time_start, double time_end)
{
    Locked s;
    Envelope* e = s ? s->envelope(envelope) : nullptr;
    if (e == nullptr)
        return false;
    auto& points = e->points;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const EnvelopePoint& p)
                                { return p.time >= time_start && p.time < time_end; }),
                 points.end());
    State::changed(e->track->project);
    return true;
}

int Envelope_Evaluate(TrackEnvelope* envelope, double time, double samplerate, int samplesRequested,
                      double* valueOut, double* dVdSOut, double* ddVdSOut, double* dddVdSOut)
{
    Locked s;
    Envelope* e = s ? s->envelope(envelope) : nullptr;
    if (e == nullptr || samplerate <= 0.0)
        return 0;
    const Evaluation result = evaluate(*e, time);
    if (valueOut != nullptr)
        *valueOut = result.value;
    if (dVdSOut != nullptr)
        *dVdSOut = result.slope / samplerate;
    if (ddVdSOut != nullptr)
        *ddVdSOut = 0.0;
    if (dddVdSOut != nullptr)
        *dddVdSOut = 0.0;
    const double validSamples = result.validFor * samplerate;
    return validSamples >= samplesRequested ? samplesRequested
                                            : std::max(1, static_cast<int>(validSamples));
}
} // namespace simreaper::api
