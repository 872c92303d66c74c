#pragma once

#include "handlers/events/EventFrame.h"

// Automation of a node's value: the automation mode of its slot's track,
// and the bypass, lane and points of the automation envelope of its
// carrier's value slider (modulation/carriers/CarrierEnvelope.h). The payload's
// "macroId" names a macro, an LFO or an envelope node. The envelope itself is
// REAPER's and never part of an undo step: the page's undo and redo give it
// the bypass they give the node back (UndoEvents.cpp).
namespace page_events
{
// "MACRO_AUTOMATION_CHANGED": one step "Automation Mode Change" in which the
// node's slot gets "Automation" := mode; then every slot's mode goes to its
// track (applyAutomationModes, extension/slots/AutomationModes.h) and the page
// is refreshed. Undo and redo of the step apply the modes again.
void onMacroAutomationChanged(EventContext& context, const juce::var& payload);

// "MACRO_AUTOMATION_BYPASS_CHANGED": an unnamed step in which the node gets
// "AutomationBypassed" "1" or "0"; the envelope's "ACT 1" lines become
// "ACT 0" or back; the page is refreshed.
void onMacroAutomationBypassChanged(EventContext& context, const juce::var& payload);

// "MACRO_AUTOMATION_LANE_VISIBLE": shows ("VIS 0" becomes "VIS 1", the
// envelope created when missing) or hides the envelope's lane. No refresh.
void onMacroAutomationLaneVisible(EventContext& context, const juce::var& payload);

// "MACRO_AUTOMATION_CLEAR": an envelope with points loses all of them and its
// lane is hidden, then the arrange view is redrawn; an envelope without
// points is left alone. No refresh.
void onMacroAutomationClear(EventContext& context, const juce::var& payload);
} // namespace page_events
