#include "platform/reaper/SimulatedReaper.h"

#include "platform/reaper/ApiTable.h"
#include "platform/reaper/Commands.h"
#include "platform/reaper/FxAddress.h"
#include "platform/reaper/FxCatalog.h"
#include "platform/reaper/FxOps.h"
#include "platform/reaper/JsfxMidi.h"
#include "platform/reaper/TrackOps.h"

#include <algorithm>
#include <stdexcept>

namespace simreaper
{
namespace
{
constexpr std::size_t midiHistoryLimit = 1024;
} // namespace

SimulatedReaper::SimulatedReaper(std::string resourcePath)
    : state(std::make_unique<State>(std::move(resourcePath)))
{
    if (State::active() != state.get())
        throw std::logic_error("only one simulated REAPER may exist at a time");
}

SimulatedReaper::~SimulatedReaper() = default;

void* SimulatedReaper::getReaperApi(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return state->withheld.count(name) != 0 ? nullptr : lookUpFunction(name);
}

void SimulatedReaper::withhold(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->withheld.insert(name);
}

ReaProject* SimulatedReaper::currentProject() const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return handle(state->current);
}

ReaProject* SimulatedReaper::openProjectTab(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->current = state->newProject(path);
    return handle(state->current);
}

void SimulatedReaper::switchToProject(ReaProject* project)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    if (project != nullptr)
        if (Project* p = state->project(project))
            state->current = p;
}

void SimulatedReaper::setProjectPath(ReaProject* project, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    if (Project* p = state->project(project))
        p->path = path;
}

void SimulatedReaper::setSaveAsPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->saveAsPath = path;
}

std::vector<UndoPoint> SimulatedReaper::undoPoints(ReaProject* project) const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Project* p = state->project(project);
    return p == nullptr ? std::vector<UndoPoint>{} : p->undoPoints;
}

MediaTrack* SimulatedReaper::addTrack(const std::string& name, ReaProject* project)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Project* p = state->project(project);
    if (p == nullptr)
        return nullptr;
    Track* t = insertTrack(*state, p, static_cast<int>(p->tracks.size()));
    t->name = name;
    return handle(t);
}

int SimulatedReaper::addHostedFx(MediaTrack* track, const std::string& displayName, int hostedId)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Track* t = state->track(track);
    if (t == nullptr)
        return -1;
    FxDefinition definition;
    definition.kind = FxKind::Hosted;
    definition.identity = "hosted:" + displayName;
    definition.defaultName = displayName;
    definition.typeName = "VST3";
    definition.fileName = displayName;
    Fx* fx = insertFx(*state, t->fx, static_cast<int>(t->fx.fx.size()), t, nullptr, false);
    instantiateFx(*fx, definition, displayName);
    fx->hostedId = hostedId;
    State::changed(t->project);
    return addressOf(fx);
}

int SimulatedReaper::addToContainer(MediaTrack* track, int containerIndex,
                                    const std::string& fxName)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Fx* container = resolveTrackFx(state->track(track), containerIndex);
    const auto definition = resolveFxName(state->resourcePath, fxName);
    if (container == nullptr || container->kind != FxKind::Container || !definition)
        return -1;
    FxChain& chain = container->children;
    Fx* fx = insertFx(*state, chain, static_cast<int>(chain.fx.size()), container->track, nullptr,
                      container->inRecordChain);
    fx->parentContainer = container;
    instantiateFx(*fx, *definition, fxName);
    State::changed(container->track->project);
    return addressOf(fx);
}

bool SimulatedReaper::renameFx(MediaTrack* track, int fx, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Fx* f = resolveTrackFx(state->track(track), fx);
    if (f == nullptr)
        return false;
    f->renamedName = name;
    State::changed(f->track->project);
    return true;
}

MediaItem* SimulatedReaper::addItem(MediaTrack* track)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Track* t = state->track(track);
    if (t == nullptr || t->isMaster)
        return nullptr;
    Item* item = state->newItem(t);
    t->items.push_back(item);
    State::changed(t->project);
    return handle(item);
}

MediaItem_Take* SimulatedReaper::addTake(MediaItem* item, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Item* i = state->item(item);
    if (i == nullptr)
        return nullptr;
    Take* take = state->newTake(i, name);
    i->takes.push_back(take);
    State::changed(i->track->project);
    return handle(take);
}

int SimulatedReaper::addTakeFx(MediaItem_Take* take, const std::string& fxName)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Take* t = state->take(take);
    const auto definition = resolveFxName(state->resourcePath, fxName);
    if (t == nullptr || !definition)
        return -1;
    Fx* fx = insertFx(*state, t->fx, static_cast<int>(t->fx.fx.size()), t->item->track, t, false);
    instantiateFx(*fx, *definition, fxName);
    State::changed(t->item->track->project);
    return addressOf(fx);
}

int SimulatedReaper::addToTakeContainer(MediaItem_Take* take, int containerIndex,
                                        const std::string& fxName)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Fx* container = resolveTakeFx(state->take(take), containerIndex);
    const auto definition = resolveFxName(state->resourcePath, fxName);
    if (container == nullptr || container->kind != FxKind::Container || !definition)
        return -1;
    FxChain& chain = container->children;
    Fx* fx = insertFx(*state, chain, static_cast<int>(chain.fx.size()), container->track,
                      container->take, false);
    fx->parentContainer = container;
    instantiateFx(*fx, *definition, fxName);
    State::changed(container->track->project);
    return addressOf(fx);
}

TrackEnvelope* SimulatedReaper::addTrackEnvelope(MediaTrack* track, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Track* t = state->track(track);
    if (t == nullptr || (name != "Volume" && name != "Pan"))
        return nullptr;
    for (Envelope* e : t->envelopes)
        if (e->fx == nullptr && e->name == name)
            return handle(e);
    Envelope* e = state->newEnvelope(t);
    e->name = name;
    e->tag = name == "Volume" ? "VOLENV2" : "PANENV2";
    e->min = name == "Volume" ? 0.0 : -1.0;
    e->max = name == "Volume" ? 2.0 : 1.0;
    e->defaultValue = name == "Volume" ? 1.0 : 0.0;
    t->envelopes.push_back(e);
    State::changed(t->project);
    return handle(e);
}

MediaTrack* SimulatedReaper::hostedFxTrack(int hostedId) const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    for (Project* p : state->tabs)
        for (Track* t : p->tracks)
            for (Fx* fx : t->fx.fx)
                if (fx->hostedId == hostedId)
                    return handle(t);
    return nullptr;
}

void* SimulatedReaper::hostedFxParent(int hostedId, unsigned what) const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    MediaTrack* track = hostedFxTrack(hostedId);
    if (what == 1)
        return track;
    if (what == 3 && track != nullptr)
        return handle(state->track(track)->project);
    return nullptr;
}

void SimulatedReaper::setTempo(double bpm)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    if (bpm > 0.0)
        state->current->tempo = bpm;
}

void SimulatedReaper::setPlayState(int playState)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->current->playState = playState;
}

void SimulatedReaper::setPlayPosition(double seconds)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->current->playPosition = std::max(0.0, seconds);
}

void SimulatedReaper::advance(double seconds)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Project* p = state->current;
    if ((p->playState & 1) != 0 && (p->playState & 2) == 0)
        p->playPosition += seconds;
}

void SimulatedReaper::touchParam(MediaTrack* track, int fx, int param)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Fx* f = resolveTrackFx(state->track(track), fx);
    if (paramOf(f, param) == nullptr)
        return;
    state->lastTouched = {f, param};
    state->lastTouchedTrack = f->track;
}

void SimulatedReaper::touchTakeParam(MediaItem_Take* take, int fx, int param)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Fx* f = resolveTakeFx(state->take(take), fx);
    if (paramOf(f, param) != nullptr)
        state->lastTouched = {f, param};
}

void SimulatedReaper::touchTrack(MediaTrack* track)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    if (Track* t = state->track(track))
        state->lastTouchedTrack = t;
}

void SimulatedReaper::unfocusFxWindow()
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->focused.stillFocused = false;
}

int SimulatedReaper::injectMidi(const std::vector<std::uint8_t>& bytes, int device)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    const Project* p = state->current;
    MidiEvent e;
    e.sequence = state->nextMidiSequence++;
    e.bytes = bytes;
    e.time = state->midiNow;
    e.device = device;
    e.projectPosition = (p->playState & 1) != 0 ? p->playPosition : -1.0;
    state->midiHistory.push_back(e);
    if (state->midiHistory.size() > midiHistoryLimit)
        state->midiHistory.erase(state->midiHistory.begin());
    playLiveMidi(*state, bytes, device);
    return e.sequence;
}

void SimulatedReaper::advanceMidiClock(std::int64_t samples)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->midiNow += samples;
}

void SimulatedReaper::fireTimer()
{
    std::vector<ReaperTimerCallback> timers;
    {
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        timers = state->hooks.timers;
    }
    for (auto timer : timers)
    {
        {
            std::lock_guard<std::recursive_mutex> hold(state->mutex);
            const auto& live = state->hooks.timers;
            if (std::find(live.begin(), live.end(), timer) == live.end())
                continue;
        }
        timer();
    }
}

bool SimulatedReaper::runCommand(int command, int flag)
{
    return dispatchCommand(command, flag);
}

int SimulatedReaper::pressKey(const MSG& message)
{
    std::vector<accelerator_register_t*> accelerators;
    {
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        accelerators = state->hooks.accelerators;
    }
    for (auto* record : accelerators)
    {
        MSG copy = message;
        if (record->translateAccel != nullptr)
            if (const int answer = record->translateAccel(&copy, record); answer != 0)
                return answer;
    }
    return 0;
}

int SimulatedReaper::customActionCommand(const std::string& idStr) const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    for (const auto& action : state->hooks.customActions)
        if (idStr == action.record->idStr)
            return action.commandId;
    return 0;
}

std::size_t SimulatedReaper::hookCount(const std::string& kind) const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    const Hooks& h = state->hooks;
    if (kind == "timer")
        return h.timers.size();
    if (kind == "hookcommand2")
        return h.commands.size();
    if (kind == "accelerator")
        return h.accelerators.size();
    if (kind == "custom_action")
        return h.customActions.size();
    return 0;
}

std::vector<CommandRun> SimulatedReaper::commandsRun() const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return state->commandsRun;
}

std::string SimulatedReaper::console() const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return state->console;
}

bool SimulatedReaper::consoleOpen() const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return state->consoleOpen;
}

void SimulatedReaper::setConsoleListener(std::function<void(const std::string&)> listener)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->consoleListener = std::move(listener);
}

void SimulatedReaper::setWindowListener(std::function<void(const WindowChange&)> listener)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->windowListener = std::move(listener);
}

void SimulatedReaper::setHostedFxRemovedListener(std::function<void(int hostedId)> listener)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    state->hostedRemovedListener = std::move(listener);
}

int SimulatedReaper::windowAdjustments() const
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    return state->windowAdjustments;
}
} // namespace simreaper
