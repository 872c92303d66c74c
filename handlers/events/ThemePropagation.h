#pragma once

// A theme travels downstream with modulation: theming a macro, LFO or
// envelope themes its link entries, the nodes they drive and, from every
// driven macro, LFO or envelope, everything below it. Every write is a
// "theme" property set through the undo manager. Each function begins the
// step "Theme Change" unless a batch is in progress, and holds the batch
// flag while it works, so nested calls join the outermost step. Within one
// call every macro, LFO and envelope is themed at most once, so links that
// form a cycle end. Message thread.

#include "handlers/events/EventFrame.h"

// Payload {id, theme} themes one node by its id's kind: a macro or LFO
// ("macro..."/"lfo...") and everything downstream, a link ("control...")
// through its first entry and its target downstream, a knob or a comment
// alone. Payload {ids: [...], theme} does this for each id in order, in one
// step. Each id ends in a full refresh ("nodeThemeChanged"), also when it
// names nothing.
void nodeThemeChanged(EventContext& context, const juce::var& payload);

// Gives every child of `node` but "Props" the node's theme and passes it on
// from each child; nothing when the node has no theme.
void applyThemeToChildren(EventContext& context, juce::ValueTree node);

// Gives the target of the link entry `entry` (the knob, or the "Macros"
// node, whose type is the entry's type) the entry's theme, and from a
// macro, LFO or envelope target passes it on downstream.
void applyThemeToLinked(EventContext& context, juce::ValueTree entry);
