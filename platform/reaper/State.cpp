#include "platform/reaper/State.h"

#include "platform/reaper/Guid.h"
#include "platform/reaper/Info.h"

#include <algorithm>
#include <atomic>

namespace simreaper
{
namespace
{
std::atomic<State*> activeState{nullptr};
} // namespace

State::State(std::string resource) : resourcePath(std::move(resource))
{
    State* expected = nullptr;
    activeState.compare_exchange_strong(expected, this);
    current = newProject("");
}

State::~State()
{
    State* expected = this;
    activeState.compare_exchange_strong(expected, nullptr);
}

State* State::active()
{
    return activeState.load();
}

Locked::Locked() : state(State::active())
{
    if (state != nullptr)
        lock = std::unique_lock<std::recursive_mutex>(state->mutex);
}

template <typename T>
T* State::keep(std::vector<std::unique_ptr<T>>& pool, std::unordered_set<const void*>& known)
{
    pool.push_back(std::make_unique<T>());
    known.insert(pool.back().get());
    return pool.back().get();
}

namespace
{
template <typename T> T* alive(const std::unordered_set<const void*>& known, const void* handle)
{
    if (handle == nullptr || known.count(handle) == 0)
        return nullptr;
    T* object = static_cast<T*>(const_cast<void*>(handle));
    return object->alive ? object : nullptr;
}
} // namespace

Project* State::project(ReaProject* h)
{
    if (h == nullptr)
        return current;
    for (Project* p : tabs)
        if (handle(p) == h)
            return p;
    return nullptr;
}

Track* State::track(MediaTrack* h)
{
    Track* t = alive<Track>(knownTracks, h);
    return (t != nullptr && t->project->alive) ? t : nullptr;
}

Item* State::item(MediaItem* h)
{
    Item* i = alive<Item>(knownItems, h);
    return (i != nullptr && track(handle(i->track)) != nullptr) ? i : nullptr;
}

Take* State::take(MediaItem_Take* h)
{
    Take* t = alive<Take>(knownTakes, h);
    return (t != nullptr && item(handle(t->item)) != nullptr) ? t : nullptr;
}

Envelope* State::envelope(TrackEnvelope* h)
{
    Envelope* e = alive<Envelope>(knownEnvelopes, h);
    return (e != nullptr && track(handle(e->track)) != nullptr) ? e : nullptr;
}

Project* State::newProject(const std::string& path)
{
    Project* p = keep(projects, knownProjects);
    p->path = path;
    p->master = newTrack(p, true);
    tabs.push_back(p);
    return p;
}

Track* State::newTrack(Project* owner, bool master)
{
    Track* t = keep(trackPool, knownTracks);
    t->project = owner;
    t->isMaster = master;
    t->guid = makeGuid();
    t->info = newTrackInfo();
    return t;
}

Fx* State::newFx()
{
    return keep(fxPool, knownFx);
}

Send* State::newSend()
{
    Send* s = keep(sendPool, knownSends);
    s->info = newSendInfo();
    return s;
}

Item* State::newItem(Track* owner)
{
    Item* i = keep(itemPool, knownItems);
    i->track = owner;
    return i;
}

Take* State::newTake(Item* owner, const std::string& name)
{
    Take* t = keep(takePool, knownTakes);
    t->item = owner;
    t->name = name;
    return t;
}

Envelope* State::newEnvelope(Track* owner)
{
    Envelope* e = keep(envelopePool, knownEnvelopes);
    e->track = owner;
    e->guid = makeGuid();
    return e;
}

void State::changed(Project* p)
{
    if (p == nullptr)
        return;
    ++p->stateChangeCount;
    p->dirty = true;
}

int State::indexOf(const Track* t)
{
    if (t->isMaster)
        return -1;
    const auto& tracks = t->project->tracks;
    const auto it = std::find(tracks.begin(), tracks.end(), t);
    return it == tracks.end() ? -2 : static_cast<int>(it - tracks.begin());
}

void State::noteWindowChange(const Fx* fx)
{
    if (fx->hostedId >= 0)
        pendingWindowChanges.push_back({fx->hostedId, fx->floating});
}

std::vector<WindowChange> State::takeWindowChanges()
{
    std::vector<WindowChange> changes;
    changes.swap(pendingWindowChanges);
    return changes;
}

void State::noteHostedRemoval(const Fx* fx)
{
    if (fx->hostedId >= 0)
        pendingHostedRemovals.push_back(fx->hostedId);
}

std::vector<int> State::takeHostedRemovals()
{
    std::vector<int> removals;
    removals.swap(pendingHostedRemovals);
    return removals;
}

void deliverWindowChanges()
{
    std::vector<WindowChange> changes;
    std::vector<int> removals;
    std::function<void(const WindowChange&)> listener;
    std::function<void(int)> removedListener;
    {
        Locked s;
        if (!s)
            return;
        changes = s->takeWindowChanges();
        removals = s->takeHostedRemovals();
        listener = s->windowListener;
        removedListener = s->hostedRemovedListener;
    }
    if (listener)
        for (const auto& change : changes)
            listener(change);
    if (removedListener)
        for (const int hostedId : removals)
            removedListener(hostedId);
}
} // namespace simreaper
