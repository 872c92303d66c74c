#pragma once

// How a sequence names the ids an instance makes, whatever ids a replay
// draws: "@<kind><n>", the n-th id of that kind ("lfo", "slot"...: the id's
// text before its first '-') in the order they first appeared in the
// instance's state tree (a reopen counts them anew, in tree order), and
// REAPER's tracks and effects alike ("@track<n>", "@fx<n>": in the order
// they first appeared in the project, by GUID). The world resolves these;
// the shrinker knows each by the step that first named it, so that a
// shortened sequence still names what the whole one did: a step left out
// that made a node, a slot or a track moves no later step onto another.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace truth
{
// An id's kind: its text before the first '-' ("lfo", "slot", "knob"...).
juce::String kindOfId(const juce::String& id);

// The ids a play named for the first time, in the order it named them, and
// whether it began naming anew (a reopen: every id the instance holds named
// again, in tree order).
struct Naming
{
    bool anew = false;
    std::vector<juce::String> ids;
};

// The ids a world's instance made, in the order they first appeared, and
// what the last play named.
class WorldIds
{
public:
    // A play begins: it has named nothing yet.
    void beginPlay() { lastNamed = {}; }
    // Notes the ids of the tree not met before.
    void noteNew(const juce::ValueTree& root);
    // Notes the things of REAPER's project not met before, in the project's
    // order: each named "<kind>-<key>" (a track "track-" and its GUID, an
    // effect "fx-" and its GUID), counted apart from the tree's ids.
    void noteNew(const juce::String& kind, const std::vector<juce::String>& keys);
    // The instance was made anew from its saved state: ids count anew.
    void countAnew()
    {
        ids.clear();
        lastNamed.anew = true;
    }
    // "@<kind><n>" of an id (the id itself when unknown).
    juce::String symbol(const juce::String& id) const;
    // The id of "@<kind><n>" ("@<n>": the n-th of the tree's ids of any
    // kind, as sequences were first printed), "missing-..."
    // for one the instance never made; other text as it is. In a var: every
    // string in it.
    juce::String resolve(const juce::String& text) const;
    juce::var resolve(const juce::var& value) const;
    const Naming& named() const { return lastNamed; }

private:
    std::vector<juce::String> ids; // in the order they first appeared
    Naming lastNamed;              // by the last play
};

// An id as a sequence knows it, whatever the instance calls it: its kind,
// the step that first named it (-1: the world's making) and how many ids of
// its kind that step named before it. A replay of the same events names
// the same things alike, whatever ids it draws and wherever a reopen puts
// them in its count.
struct Identity
{
    juce::String kind;
    long step = -1;
    int ordinal = 0;
    bool operator==(const Identity& other) const
    {
        return kind == other.kind && step == other.step && ordinal == other.ordinal;
    }
};

// What each step of a sequence named (see Naming), in the order it named
// them, and whether naming began anew (an id named again then keeps the
// identity it had).
struct Named
{
    bool anew = false;
    std::vector<Identity> ids;
};
// [0] is the world's making, [i + 1] step i; empty when not known.
using Ledger = std::vector<Named>;

// The identities of the ids a world named, and how it counts them now (the
// "@<kind><n>" it resolves), kept by the process that plays.
class Tracker
{
public:
    // What the world named at `step` (-1: its making).
    Named note(const Naming& naming, long step);
    // The number the world now gives the id of `identity`, if it named it.
    std::optional<int> numberOf(const Identity& identity) const;

private:
    std::map<juce::String, Identity> first;
    std::map<std::pair<juce::String, long>, int> ordinals;
    std::map<juce::String, std::vector<Identity>> counted;
};

// What the "@<kind><n>" of a sequence's steps name, by its ledger: taking
// in a step's row after the step, as the sequence's world counted.
class Meanings
{
public:
    void take(const Named& named);
    const Identity* of(const juce::String& kind, size_t n) const;

private:
    std::map<juce::String, std::vector<Identity>> counted;
};

// A ledger on one line, for a pipe: "*" for naming begun anew, then
// "kind:step.ordinal" for each id, a ',' between them; a ';' between steps.
juce::String ledgerText(const Ledger& ledger);
Ledger ledgerOf(const juce::String& text);

// Symbols past any a replay makes: an id the candidate's world never named.
constexpr int goneSymbols = 1000000;

// An event's payload with each "@<kind><n>" the sequence meant (`meant`)
// written as the number the world playing it now gives that id (`now`): an
// id it never named becomes a symbol no replay makes (its event is left
// out, as one naming an id the instance never made); one past what the
// sequence named stays as it was.
juce::var translated(const juce::var& value, const Meanings& meant, const Tracker& now);
} // namespace truth
