#include "platform/reaper/FxOps.h"

#include "platform/reaper/Api.h"
#include "platform/reaper/FxAddress.h"
#include "platform/reaper/Guid.h"

#include <algorithm>
#include <cstdlib>

namespace simreaper
{
FxParam* paramOf(Fx* fx, int param)
{
    if (fx == nullptr || param < 0 || param >= static_cast<int>(fx->params.size()))
        return nullptr;
    return &fx->params[static_cast<size_t>(param)];
}

namespace
{
bool writesAutomation(const Track* track)
{
    const auto mode = track->info.at("I_AUTOMODE").v.i;
    return (track->project->playState & 1) != 0 && (mode == 2 || mode == 3 || mode == 4);
}

void addPoint(Envelope* envelope, double time, double value)
{
    auto& points = envelope->points;
    points.erase(std::remove_if(points.begin(), points.end(),
                                [time](const EnvelopePoint& p) { return p.time == time; }),
                 points.end());
    EnvelopePoint point;
    point.time = time;
    point.value = value;
    points.insert(std::upper_bound(points.begin(), points.end(), point,
                                   [](const EnvelopePoint& a, const EnvelopePoint& b)
                                   { return a.time < b.time; }),
                  point);
}

void markDead(State& state, Fx* fx)
{
    fx->alive = false;
    for (auto& [param, envelope] : fx->envelopes)
    {
        envelope->alive = false;
        auto& list = fx->track->envelopes;
        list.erase(std::remove(list.begin(), list.end(), envelope), list.end());
    }
    for (Fx* child : fx->children.fx)
        markDead(state, child);
    if (fx->track != nullptr && fx->track->chainSelected == fx)
        fx->track->chainSelected = nullptr;
    if (state.focused.fx == fx)
        state.focused = {};
    if (state.lastTouched.fx == fx)
        state.lastTouched = {};
    if (fx->floating)
    {
        fx->floating = false;
        fx->window.open = false;
        state.noteWindowChange(fx);
    }
    state.noteHostedRemoval(fx);
}
} // namespace

void setNormalized(State& state, Fx* fx, int param, double value)
{
    FxParam* p = paramOf(fx, param);
    if (p == nullptr)
        return;
    p->normalized = std::clamp(value, 0.0, 1.0);
    if (fx->take == nullptr && fx->track != nullptr && writesAutomation(fx->track))
    {
        const bool existed = fx->envelopes.count(param) != 0;
        if (Envelope* envelope = fxEnvelope(state, fx, param, true))
        {
            envelope->recorded = envelope->recorded || !existed;
            addPoint(envelope, fx->track->project->playPosition, p->normalized);
        }
    }
}

bool namedConfig(Fx* fx, const char* key, std::string& value)
{
    if (fx == nullptr || key == nullptr)
        return false;
    const std::string k = key;
    if (k == "fx_name")
        value = fx->defaultName;
    else if (k == "fx_type")
        value = fx->typeName;
    else if (k == "fx_ident")
        value = fx->fileName;
    else if (k == "renamed_name")
        value = fx->renamedName;
    else if (k == "parent_container" && fx->parentContainer != nullptr)
        value = std::to_string(addressOf(fx->parentContainer));
    else if (k == "container_count" && fx->kind == FxKind::Container)
        value = std::to_string(fx->children.fx.size());
    else if (k.rfind("container_item.", 0) == 0 && fx->kind == FxKind::Container)
    {
        const std::string number = k.substr(15);
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || *end != '\0' || n < 0 ||
            n >= static_cast<long>(fx->children.fx.size()))
            return false;
        value = std::to_string(addressOf(fx->children.fx[static_cast<size_t>(n)]));
    }
    else
        return false;
    return true;
}

bool fxNameOut(Fx* fx, char* buffer, int size)
{
    copyOut(buffer, size, fx == nullptr ? std::string() : fx->displayName());
    return fx != nullptr;
}

int paramCount(Fx* fx)
{
    return fx == nullptr ? 0 : static_cast<int>(fx->params.size());
}

bool paramNameOut(Fx* fx, int param, char* buffer, int size)
{
    const FxParam* p = paramOf(fx, param);
    copyOut(buffer, size, p == nullptr ? std::string() : p->name);
    return p != nullptr;
}

double normalizedOf(Fx* fx, int param)
{
    const FxParam* p = paramOf(fx, param);
    return p == nullptr ? -1.0 : p->normalized;
}

bool formattedOut(Fx* fx, int param, char* buffer, int size)
{
    const FxParam* p = paramOf(fx, param);
    copyOut(buffer, size, p == nullptr ? std::string() : p->format(p->normalized));
    return p != nullptr;
}

bool formatNormalizedOut(Fx* fx, int param, double value, char* buffer, int size)
{
    const FxParam* p = paramOf(fx, param);
    if (p == nullptr || !fx->formatsNormalized)
        return false;
    copyOut(buffer, size, p->format(value));
    return true;
}

bool namedConfigOut(Fx* fx, const char* key, char* buffer, int size)
{
    std::string value;
    if (!namedConfig(fx, key, value))
        return false;
    copyOut(buffer, size, value);
    return true;
}

void removeFx(State& state, Fx* fx)
{
    markDead(state, fx);
    auto& list = fx->ownerChain->fx;
    list.erase(std::remove(list.begin(), list.end(), fx), list.end());
}

Fx* insertFx(State& state, FxChain& chain, int position, Track* track, Take* take, bool recordChain)
{
    Fx* fx = state.newFx();
    fx->ownerChain = &chain;
    fx->track = track;
    fx->take = take;
    fx->inRecordChain = recordChain;
    position = std::clamp(position, 0, static_cast<int>(chain.fx.size()));
    chain.fx.insert(chain.fx.begin() + position, fx);
    return fx;
}

Envelope* fxEnvelope(State& state, Fx* fx, int param, bool create)
{
    FxParam* p = paramOf(fx, param);
    if (p == nullptr || fx->take != nullptr)
        return nullptr;
    auto it = fx->envelopes.find(param);
    if (it != fx->envelopes.end())
    {
        if (create)
            it->second->active = true;
        return it->second;
    }
    if (!create)
        return nullptr;
    Envelope* e = state.newEnvelope(fx->track);
    e->tag = "PARMENV";
    e->name = p->name + " / " + fx->displayName();
    e->fx = fx;
    e->param = param;
    e->defaultValue = p->normalized;
    fx->track->envelopes.push_back(e);
    fx->envelopes[param] = e;
    return e;
}
} // namespace simreaper
