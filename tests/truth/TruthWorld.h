#pragma once

// One plug-in instance in the simulated REAPER, sitting on its track as REAPER
// hosts it, driven by page events through the registration table, with timer
// ticks and audio blocks between them as the host runs them; and two checks
// after every step:
// - a fresh instance restored from the live one's state in a copy of the
//   project as it stands must run, show and hold in REAPER what the live
//   one does;
// - an undo must give back what the user had before the step it undoes, a
//   redo what the user had after it (see UndoModel.h): the saved state (its
//   track and effect indices and the slot tracks' GUIDs left out), each
//   knob's target as REAPER names it (track GUID and name, effect, parameter,
//   send), every modulator's settings and running rate, the editor state
//   document, and REAPER's tracks, effects and parameter values.
//
// A sequence of page events is a list of {"name", "payload"} objects. Node
// and slot ids in payloads are written "@<kind><n>": the n-th id of that
// kind ("lfo", "slot"...: the id's text before its first '-') the instance
// made, in the order they first appeared in its state tree, so that a
// sequence replays in a new instance whose ids are new, and a shortened one
// still names an id of the kind the page sent ("@<n>", the n-th id of any
// kind, is read too). Besides the page's events a sequence holds the host's
// own steps: "@TRANSPORT" {"playing"} starts or stops the transport,
// "@TOUCH" {"param"} touches a parameter of the "Synth" track's filter
// ({"track", "fx", "param"}: of any track's effect), "@MIDI" {"status",
// "channel", "cc", "value"} plays a controller change (status 0xB0, the
// default) or a note (0x90) from a device; REAPER's own edits:
// "@TRACK_INSERT" {"index", "name"}, "@TRACK_DELETE" {"track"},
// "@TRACK_MOVE" {"track", "index"}, "@FX_ADD" {"track", "name"},
// "@FX_REMOVE" {"track", "fx"}, "@FX_MOVE" {"track", "fx", "index"},
// "@SLIDER" {"track", "fx", "param", "value"} (a slider moved in REAPER, a
// carrier's among them), "@AUTOMATION" {"track", "mode"} (a "track" and an
// "fx" named as ids are, "@track<n>" and "@fx<n>": the n-th track or effect
// the project held, in the order they first appeared there, by GUID; an
// index, as sequences were first printed, is read too; "index" is a place);
// "@REOPEN" (the project closed and opened: a new instance restored from
// the saved state takes the live one's place, its undo list empty); and
// gestures the page sends as several events over several ticks: "@GESTURE"
// and "@LFO_GESTURE" (started, the changes in "vals" or the one "val",
// ended), "@UNDO" and "@REDO" {"times", "then"} (that many in a row, then
// "then" of the other key, all before the next tick), "@SELF_TEST"
// {"selectedTests"} (the run, played to its end).

#include "IdTracking.h"
#include "UndoModel.h"

#include "support/ProcessorProject.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace truth
{
struct PageEvent
{
    juce::String name;
    juce::var payload;
};
using Sequence = std::vector<PageEvent>;

// The sequence as JSON text, one event a line, and back.
juce::String toText(const Sequence& sequence);
Sequence fromText(const juce::String& text);

// Which kinds of step the generator draws.
struct EventMix
{
    // LFO and envelope setting changes (mode, rate, one-shot, triggers,
    // envelope stages) and presets.
    bool lfoSettings = true;
    // Undo and redo.
    bool undo = true;
    // REAPER's own edits: tracks, effects, sliders, automation modes.
    bool reaperEdits = true;
    // Rows of the event table left out, by name ("CLEAR_CANVAS", "@FX_MOVE";
    // "@PROPERTY_LINK": links onto an LFO's or envelope's settings).
    juce::StringArray leftOut;
};

// The world the instance lives in.
struct WorldOptions
{
    // The page answers an envelope's new anchors only for a node it shows
    // (its slot shown, its place within the view), as the page mounts only
    // those; otherwise for every node.
    bool echoOnlyInView = false;
    // Hold undo and redo to the snapshots (see UndoModel.h).
    bool undoModel = true;
};

// A world a sequence replays in: it plays an event, then checks (empty when
// all holds; `withRestore` false leaves out the costly parts that a check
// at a later step still makes). Its project folder is its own; processes
// forked from it share that folder. What the last play named (or the
// world's making, before any play) lets the shrinker keep the ids a
// shortened sequence names pointing at the same things.
class ReplayedWorld
{
public:
    virtual ~ReplayedWorld() = default;
    virtual void play(const PageEvent& event) = 0;
    virtual juce::String check(bool withRestore) = 0;
    virtual std::string folder() const = 0;
    virtual Naming named() const { return {}; }
};
using WorldMaker = std::function<std::unique_ptr<ReplayedWorld>()>;

class TruthWorld : public ReplayedWorld
{
public:
    explicit TruthWorld(WorldOptions options = {});
    ~TruthWorld() override;
    TruthWorld(const TruthWorld&) = delete;
    TruthWorld& operator=(const TruthWorld&) = delete;

    // A random valid event drawn from the instance's editor state document,
    // its ids written as "@<n>".
    PageEvent draw(std::mt19937& random, const EventMix& mix);
    // The node types of the editor state document and the slot count, for
    // a verbose run's log.
    juce::String census() const;
    // The event with the tracks and effects a REAPER step names by index
    // named as the sequence names them ("@track<n>", "@fx<n>"), as they stand
    // before it plays.
    PageEvent withTracksNamed(const PageEvent& event) const;
    // Plays the event, then two timer ticks, each followed by an audio block.
    void play(const PageEvent& event) override;
    // Empty when a fresh instance restored from this one's saved state in a
    // copy of the project agrees with it, and an undo or redo gave back what
    // the undo model holds; otherwise the lines that differ. The comparison
    // is made with the transport stopped and every modulator where a new
    // one starts; after it they go on from where they stood. Without the
    // restore only the undo model is held, the live instance's ticks and
    // timer calls running as beside a restore (the shrinker's replays).
    juce::String compareWithRestore(bool withRestore = true);
    juce::String check(bool withRestore) override { return compareWithRestore(withRestore); }
    // Parts of snapshots an undo or redo was held to so far.
    int undoComparisons() const { return undoModel.comparisons; }
    // The project's folder (the resource path: carrier scripts, presets).
    std::string folder() const override { return project.resource.path(); }
    Naming named() const override { return names.named(); }

private:
    struct Page;
    void tick();
    void attachPage();
    void reopen();
    void reaperEdit(const juce::String& name, const juce::var& payload);
    // Notes the ids of the tree, and REAPER's tracks and effects, not named
    // before.
    void noteNewNames();
    bool inView(const juce::String& nodeId) const;
    juce::String withoutHandSetControllers(const juce::String& reaper,
                                           bool learnedOnly = false) const;
    Snapshot snapshot(const juce::String& engine, const juce::String& reaper,
                      const juce::var& document) const;
    juce::String symbol(const juce::String& id) const { return names.symbol(id); }
    juce::var documentOf(AudioPluginAudioProcessor& processor) const;
    // Each slot's track GUID, by the slot's symbol.
    std::map<juce::String, juce::String> slotTracks() const;
    // The GUID of the effect of a node's carrier (empty when it has none
    // in REAPER), and each carrier's, by its node's symbol.
    juce::String carrierGuid(const juce::String& nodeId) const;
    std::map<juce::String, juce::String> carrierEffects() const;
    // A carrier's effect and its automation lanes, each with whether REAPER
    // made it itself, recording a write (by slider).
    struct CarrierLanes
    {
        juce::String guid;
        std::map<int, bool> recorded;
    };
    std::map<juce::String, CarrierLanes> carrierLanes() const; // by node id
    // Takes in the lanes REAPER recorded on carriers since the last call.
    void noteRecordedLanes();

    WorldOptions options;
    ProcessorProject project{{}, true};
    std::unique_ptr<Page> page;
    WorldIds names;
    // Slots (by id) whose track's automation mode was set in REAPER: the
    // undo snapshots leave that mode out (the instance puts its own back).
    std::set<juce::String> handSetModes;
    bool playing = false;
    // Nodes whose carrier's controller sliders ("MIDI CC", "MIDI Channel")
    // were moved in REAPER: what they hold is REAPER's, not the instance's
    // (it keeps a learned controller on the node and writes that, or none,
    // into a carrier it makes), so a carrier made anew when an undo brings
    // the node back has the node's. The undo snapshots leave them out.
    std::set<juce::String> handSetControllers;
    UndoModel undoModel;
    UndoModel::Place placeBefore;
    UndoModel::Step lastStep = UndoModel::Step::gesture;
    std::set<juce::String> slotsMadeAnew; // by the last undo or redo
    // The last step's ticks widened a mapped link's range (without undo).
    bool rangesWidened = false;
    // The lanes REAPER recorded on carriers while the transport played in a
    // writing mode, by node id and slider: its own, outside the undo
    // history, so the undo snapshots leave them out, with the document's
    // lane shown where such a value slider's lane alone shows it. One stays
    // REAPER's while the instance keeps it across its node's delete and
    // gives it back; it becomes the instance's once the instance asks for
    // it (the page shows the lane).
    std::set<std::pair<juce::String, int>> recordedLanes;
    std::map<juce::String, CarrierLanes> lanesSeen; // at the last note
    // The node and setting ("value", an LFO's or envelope's setting) the
    // step just played moved by a gesture or a typed value; kept over
    // REAPER's slider edits after it.
    std::optional<std::pair<juce::String, juce::String>> lastGestured;
    // The parts of the snapshots the last step changed without undo.
    std::set<juce::String> writtenWithoutUndo() const;
};

// Plays the sequence in a new instance, checking after every step; the
// index of the first step after which the check fails, and its report.
// Steps before `restoreFrom` are held to the undo model alone (no fresh
// restore is made for them, which is most of a step's time).
struct Failure
{
    std::size_t step = 0;
    juce::String report;
};
std::optional<Failure> replay(const Sequence& sequence, WorldOptions options = {},
                              std::size_t restoreFrom = 0);
// The same in a world `make` makes.
std::optional<Failure> replay(const Sequence& sequence, const WorldMaker& make,
                              std::size_t restoreFrom = 0);
WorldMaker worldOf(WorldOptions options);
// The sequence with the tracks and effects its REAPER steps name by index
// named as the generator now names them, by one replay: a shortened one then
// keeps each step on the track it acted on.
Sequence withTracksNamed(const Sequence& sequence, WorldOptions options = {});
} // namespace truth
