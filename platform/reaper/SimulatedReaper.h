#pragma once

// A simulated REAPER: an in-memory project model behind REAPER's extension
// API, for running and testing the plug-in where REAPER is not installed.
//
// Constructing a SimulatedReaper makes it the REAPER that the API functions
// (handed out by getReaperApi) work on; only one exists at a time. Besides
// the API, it offers what a user or REAPER itself would do: build projects,
// touch parameters, send MIDI, run actions, and fire the registered hooks.
// Everything is safe to call from several threads; the hooks are called on
// the thread that fires them, which the host program keeps to its main
// thread.
//
// Where REAPER's published API leaves a point open, the simulator answers as
// follows:
// - every call that edits a project bumps its change count and marks it
//   modified; parameter values and fader moves do not, unless a fader
//   gesture ends (done / isend);
// - parameter writes record automation points only in touch, write and
//   latch modes while playing, on a lane made for the write when there is
//   none (marked as recorded until GetFXEnvelope asks for it with create);
//   automation modes outside 0..5 are ignored;
// - TrackFX_GetNumParams counts REAPER's Bypass, Wet and Delta after the
//   effect's own parameters; a JSFX is named "JS: " + its description;
// - "hookcommand2" also sees actions run by Main_OnCommand and runCommand;
// - the last touched parameter is what touchParam set, never an API write;
// - the string functions without a size write at most 255 bytes and a NUL;
// - a new track has record monitoring off, and "save" of a never-saved
//   project names it setSaveAsPath's path (<resource>/Untitled.RPP unless set).

#include "platform/reaper/State.h"
#include "reaper/ReaperFunctions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simreaper
{
class SimulatedReaper
{
public:
    // resourcePath is REAPER's resource folder (JSFX live in its "Effects").
    explicit SimulatedReaper(std::string resourcePath);
    ~SimulatedReaper();
    SimulatedReaper(const SimulatedReaper&) = delete;
    SimulatedReaper& operator=(const SimulatedReaper&) = delete;

    // The API function of that name, or null when REAPER lacks it or the
    // name is withheld.
    void* getReaperApi(const char* name) const;
    template <typename Fn> Fn function(const char* name) const
    {
        return reinterpret_cast<Fn>(getReaperApi(name));
    }
    // From now on getReaperApi answers null for this name.
    void withhold(const std::string& name);

    // Projects: tabs, the current one, their files.
    ReaProject* currentProject() const;
    ReaProject* openProjectTab(const std::string& path); // becomes current
    void switchToProject(ReaProject* project);
    void setProjectPath(ReaProject* project, const std::string& path);
    void setSaveAsPath(const std::string& path); // where "save" puts an unsaved project
    std::vector<UndoPoint> undoPoints(ReaProject* project = nullptr) const;

    // Project content REAPER's user would create.
    MediaTrack* addTrack(const std::string& name, ReaProject* project = nullptr);
    int addHostedFx(MediaTrack* track, const std::string& displayName, int hostedId);
    int addToContainer(MediaTrack* track, int containerIndex, const std::string& fxName);
    bool renameFx(MediaTrack* track, int fx, const std::string& name);
    // Drags an effect to another place in its track's chain, as REAPER's
    // TrackFX_CopyToTrack with is_move does on one track (the effect keeps
    // its GUID; index counts the chain without it; clamped). False when
    // there is no such effect.
    bool moveFx(MediaTrack* track, int fx, int index);
    MediaItem* addItem(MediaTrack* track);
    MediaItem_Take* addTake(MediaItem* item, const std::string& name);
    int addTakeFx(MediaItem_Take* take, const std::string& fxName);
    int addToTakeContainer(MediaItem_Take* take, int containerIndex, const std::string& fxName);
    TrackEnvelope* addTrackEnvelope(MediaTrack* track, const std::string& name); // "Volume", "Pan"
    MediaTrack* hostedFxTrack(int hostedId) const;
    // What REAPER's getReaperParent answers a hosted plug-in: 1 its track,
    // 3 its project; null otherwise.
    void* hostedFxParent(int hostedId, unsigned what) const;

    // Transport of the current project.
    void setTempo(double bpm);
    void setPlayState(int state);
    void setPlayPosition(double seconds);
    void advance(double seconds); // moves the position while playing

    // The user's input.
    void touchParam(MediaTrack* track, int fx, int param);
    void touchTakeParam(MediaItem_Take* take, int fx, int param);
    void touchTrack(MediaTrack* track);
    void unfocusFxWindow(); // the focused FX window stays open but loses focus
    // A MIDI event from a device: kept in the recent-input history, time-stamped
    // with the MIDI clock, and played live through the current project (see
    // JsfxMidi.h). Returns its sequence number.
    int injectMidi(const std::vector<std::uint8_t>& bytes, int device = 0);
    void advanceMidiClock(std::int64_t samples);

    // Drivers of the registered hooks (call on the main thread).
    void fireTimer();
    bool runCommand(int command, int flag = 0); // true when a hook handled it
    int pressKey(const MSG& message);           // first nonzero accelerator answer, or 0
    int customActionCommand(const std::string& idStr) const; // 0 when not registered
    std::size_t hookCount(const std::string& kind) const;
    std::vector<CommandRun> commandsRun() const;

    // The console, and listeners for what the host program shows.
    std::string console() const;
    bool consoleOpen() const;
    void setConsoleListener(std::function<void(const std::string&)> listener);
    void setWindowListener(std::function<void(const WindowChange&)> listener);
    // Called, outside the simulator's lock and before the API call that
    // removed it returns, for each hosted plug-in whose FX left the project
    // (TrackFX_Delete, DeleteTrack): REAPER unloads that instance then.
    void setHostedFxRemovedListener(std::function<void(int hostedId)> listener);
    int windowAdjustments() const;

private:
    std::unique_ptr<State> state;
};
} // namespace simreaper
