#pragma once

// One plug-in instance in the simulated REAPER, driven by page events through
// the registration table, with timer ticks and audio blocks between them as
// the host runs them; and the check that holds it to its saved state: a
// fresh instance restored from the live one's state in a copy of the project
// as it stands must run, show and hold in REAPER what the live one does.
//
// A sequence of page events is a list of {"name", "payload"} objects. Node
// and slot ids in payloads are written "@<kind><n>": the n-th id of that
// kind ("lfo", "slot"...: the id's text before its first '-') the instance
// made, in the order they first appeared in its state tree, so that a
// sequence replays in a new instance whose ids are new, and a shortened one
// still names an id of the kind the page sent ("@<n>", the n-th id of any
// kind, is read too). Besides the page's events a
// sequence holds the host's own steps: "@TRANSPORT" {"playing"} starts or
// stops the transport, "@TOUCH" {"param"} touches a parameter of the
// "Synth" track's filter, "@MIDI" {"status", "channel", "cc", "value"} plays
// a controller change (status 0xB0, the default) or a note (0x90) from a
// device; and gestures the page sends as several
// events: "@GESTURE" and "@LFO_GESTURE" (started, one change, ended),
// "@UNDO" and "@REDO" {"times"} (that many in a row), "@SELF_TEST"
// {"selectedTests"} (the run, played to its end).

#include "support/ProcessorProject.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <random>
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
};

class TruthWorld
{
public:
    TruthWorld();
    ~TruthWorld();
    TruthWorld(const TruthWorld&) = delete;
    TruthWorld& operator=(const TruthWorld&) = delete;

    // A random valid event drawn from the instance's editor state document,
    // its ids written as "@<n>".
    PageEvent draw(std::mt19937& random, const EventMix& mix);
    // The node types of the editor state document and the slot count, for
    // a verbose run's log.
    juce::String census() const;
    // Plays the event, then two timer ticks, each followed by an audio block.
    void play(const PageEvent& event);
    // Empty when a fresh instance restored from this one's saved state in a
    // copy of the project agrees with it; otherwise the lines that differ.
    // Stops the transport for the comparison and starts it again after.
    juce::String compareWithRestore();

private:
    struct Page;
    void tick();
    void noteNewIds();
    juce::String resolve(const juce::String& text) const;
    juce::var resolve(const juce::var& value) const;
    juce::String symbol(const juce::String& id) const;
    juce::var documentOf(AudioPluginAudioProcessor& processor) const;

    ProcessorProject project;
    std::unique_ptr<Page> page;
    std::vector<juce::String> ids; // in the order they first appeared
    bool playing = false;
};

// Plays the sequence in a new instance, checking after every step; the
// index of the first step after which the check fails, and its report.
struct Failure
{
    std::size_t step = 0;
    juce::String report;
};
std::optional<Failure> replay(const Sequence& sequence);

// The shortest sequence found, by cutting it after its first failing step
// and leaving out runs of events, that still fails with a difference of the
// same kind (modulator, binding, track, send, fx, document) when replayed
// (at most `budget` replays).
Sequence shrink(Sequence failing, int budget);
} // namespace truth
