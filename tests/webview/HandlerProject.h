#pragma once

// A page host on an instance over a simulated REAPER project bound into this
// process, for page event handlers that reach REAPER.

#include "support/SimulatedProject.h"

#include "extension/instance/Extension.h"
#include "plugin/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "webview/events/ValueEditEvents.h"

#include <vector>

// REAPER's end of parameter edit as the handlers call it: (track, fx, param).
struct EndedEdit
{
    MediaTrack* track;
    int fx;
    int param;
};
inline std::vector<EndedEdit> endedEdits;

inline bool recordEndParamEdit(MediaTrack* track, int fx, int param)
{
    endedEdits.push_back({track, fx, param});
    return true;
}
// A page on an instance over a project with a "Synth" track (a filter, and
// an item whose take has a gain effect) that sends to a "Bus" track.
class HandlerProject : public SimulatedProject
{
protected:
    HandlerProject()
    {
        replaceEntry(reaper_api::index::TrackFX_EndParamEdit,
                     reinterpret_cast<void*>(&recordEndParamEdit));
        endedEdits.clear();
        synth = sim.addTrack("Synth");
        addFx(synth, "VST3: SimFilter (Simulated Audio)");
        take = sim.addTake(sim.addItem(synth), "Take");
        sim.addTakeFx(take, "VST3: SimGain (Simulated Audio)");
        bus = sim.addTrack("Bus");
        ReaperApi::CreateTrackSend(synth, bus);
        macro = addNode(view.root.getChildWithName(IDs::Macros), "Macro1", "macro-1");
        macro.setProperty(IDs::Value, 0.5, nullptr);
        view.undoManager->clearUndoHistory();
    }

    juce::ValueTree addNode(juce::ValueTree group, const juce::String& type, const juce::String& id)
    {
        juce::ValueTree node{type};
        node.setProperty("id", id, nullptr);
        group.appendChild(node, nullptr);
        return node;
    }

    // A knob toward track 0 (Synth): FX `fx`, parameter or kind `param`.
    juce::ValueTree addKnob(const juce::String& id, int fx, int param, int track = 0)
    {
        auto knob =
            addNode(view.root.getChildWithName(IDs::Params), "Param" + juce::String(++knobs), id);
        knob.setProperty(IDs::Track, track, nullptr);
        knob.setProperty(IDs::FX, fx, nullptr);
        knob.setProperty(IDs::Param, param, nullptr);
        knob.setProperty(IDs::BaseValue, 0.125, nullptr);
        // The instance's listener gives a new knob its own id; put ours back.
        knob.setProperty("id", id, nullptr);
        return knob;
    }

    // The first parameter of the "Synth" track's filter, as the last touched.
    void touchFilterCutoff()
    {
        auto& capture = view.extension->parameterCapture;
        capture.touchedTrack = 0;
        capture.touchedFx = 0;
        capture.touchedParam = 1;
        capture.pendingKind = TouchKind::fxParameter;
        view.extension->projectScan = readProjectScan(nullptr);
    }

    void send(void (*handler)(EventContext&, const juce::var&), const juce::var& payload)
    {
        EventContext context(view);
        handler(context, payload);
    }

    void type(const juce::String& id, const juce::String& text, const char* nodeType = "knob")
    {
        send(page_events::onKnobValueTextInput,
             test_support::object({{"parentId", id}, {"rawText", text}, {"nodeType", nodeType}}));
    }

    double volume(MediaTrack* t) const { return info(t, "D_VOL"); }
    double pan(MediaTrack* t) const { return info(t, "D_PAN"); }
    double sendInfo(const char* key) const
    {
        return ReaperApi::GetTrackSendInfo_Value(synth, 0, 0, key);
    }

    RecordingWebView view;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    MediaItem_Take* take = nullptr;
    juce::ValueTree macro;
    int knobs = 0;
};
