#pragma once

// The simulated REAPER's whole state: the project model, the registered
// hooks, the console, MIDI input history and everything the drivers and the
// API functions share. One State is active at a time (REAPER's API functions
// are plain C functions without a context), and every access holds its
// recursive mutex, so the plug-in's audio thread may call getters and setters
// while the main thread edits the project.

#include "platform/reaper/Model.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace simreaper
{
struct MidiEvent
{
    int sequence = 0;
    std::vector<std::uint8_t> bytes;
    std::int64_t time = 0; // in samples, on the MIDI clock
    int device = 0;
    double projectPosition = -1.0;
    int loopCount = 0;
};

struct CustomAction
{
    custom_action_register_t* record = nullptr;
    int commandId = 0;
};

struct Hooks
{
    std::vector<ReaperTimerCallback> timers;
    std::vector<ReaperHookCommand2> commands;
    std::vector<accelerator_register_t*> accelerators;
    std::vector<CustomAction> customActions;
    int nextCommandId = 60000;
};

struct CommandRun
{
    int command = 0;
    int flag = 0;
    bool handledByHook = false;
    // The current project's selected tracks when the command ran (actions
    // work on the selection).
    std::vector<MediaTrack*> selectedTracks;
};

struct FocusedFx
{
    Fx* fx = nullptr;
    bool stillFocused = false;
};

// A change of a hosted plug-in's floating window, reported to the host
// program after the lock is released.
struct WindowChange
{
    int hostedId = -1;
    bool floating = false;
};

class State
{
public:
    explicit State(std::string resourcePath);
    ~State();

    // The state the API functions work on, or null when no simulator exists.
    static State* active();

    std::recursive_mutex mutex;

    // Projects (tabs) and the current one.
    std::vector<Project*> tabs;
    Project* current = nullptr;

    std::string resourcePath;
    std::string saveAsPath; // the name a "save" of an unsaved project gets
    std::string console;
    bool consoleOpen = false;
    std::function<void(const std::string&)> consoleListener;
    std::function<void(const WindowChange&)> windowListener;

    Hooks hooks;
    std::vector<CommandRun> commandsRun;
    int windowAdjustments = 0; // TrackList_AdjustWindows and UpdateArrange calls

    std::vector<MidiEvent> midiHistory;  // oldest first
    std::vector<MidiEvent> midiSnapshot; // newest first, latched by index 0
    std::int64_t midiNow = 0;
    int nextMidiSequence = 1;

    TouchedParam lastTouched;
    Track* lastTouchedTrack = nullptr;
    FocusedFx focused;

    std::set<std::string> withheld;

    // Handle lookups. A null project means the current one; unknown or
    // deleted objects give null.
    Project* project(ReaProject* handle);
    Track* track(MediaTrack* handle);
    Item* item(MediaItem* handle);
    Take* take(MediaItem_Take* handle);
    Envelope* envelope(TrackEnvelope* handle);

    // Creation; the State owns every object.
    Project* newProject(const std::string& path);
    Track* newTrack(Project* owner, bool master);
    Fx* newFx();
    Send* newSend();
    Item* newItem(Track* owner);
    Take* newTake(Item* owner, const std::string& name);
    Envelope* newEnvelope(Track* owner);

    // A change to the project's content: bumps the change count and marks it
    // modified.
    static void changed(Project* p);

    // Index of a track in its project (-1 for the master, -2 when absent).
    static int indexOf(const Track* t);

    std::vector<WindowChange> takeWindowChanges();
    void noteWindowChange(const Fx* fx);

    // A hosted plug-in's FX left the project: REAPER unloads that instance.
    std::function<void(int hostedId)> hostedRemovedListener;
    std::vector<int> takeHostedRemovals();
    void noteHostedRemoval(const Fx* fx);

private:
    template <typename T>
    T* keep(std::vector<std::unique_ptr<T>>& pool, std::unordered_set<const void*>& known);

    std::vector<std::unique_ptr<Project>> projects;
    std::vector<std::unique_ptr<Track>> trackPool;
    std::vector<std::unique_ptr<Fx>> fxPool;
    std::vector<std::unique_ptr<Send>> sendPool;
    std::vector<std::unique_ptr<Item>> itemPool;
    std::vector<std::unique_ptr<Take>> takePool;
    std::vector<std::unique_ptr<Envelope>> envelopePool;
    std::unordered_set<const void*> knownProjects, knownTracks, knownFx, knownSends, knownItems,
        knownTakes, knownEnvelopes;
    std::vector<WindowChange> pendingWindowChanges;
    std::vector<int> pendingHostedRemovals;
};

// Handle conversions: a handle is the address of the model object.
inline MediaTrack* handle(Track* t)
{
    return reinterpret_cast<MediaTrack*>(t);
}
inline ReaProject* handle(Project* p)
{
    return reinterpret_cast<ReaProject*>(p);
}
inline MediaItem* handle(Item* i)
{
    return reinterpret_cast<MediaItem*>(i);
}
inline MediaItem_Take* handle(Take* t)
{
    return reinterpret_cast<MediaItem_Take*>(t);
}
inline TrackEnvelope* handle(Envelope* e)
{
    return reinterpret_cast<TrackEnvelope*>(e);
}

// Hands the hosted plug-ins' window changes noted so far to the window
// listener, then the hosted plug-ins removed since to the removal listener.
// Called after an API function has released the lock.
void deliverWindowChanges();

// Holds the active state's lock; `state` is null when no simulator exists.
struct Locked
{
    Locked();
    State* state;
    std::unique_lock<std::recursive_mutex> lock;
    explicit operator bool() const { return state != nullptr; }
    State* operator->() const { return state; }
};
} // namespace simreaper
