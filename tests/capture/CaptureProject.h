#pragma once

// An instance over a simulated project laid out as the plug-in keeps it:
// the host track with the plug-in, one slot track with a carrier, then a
// "Synth" track (a filter, and an item whose take has a gain effect) and a
// "Bus" track. The capture step runs as the timer tick runs it; the page
// records what it is sent and the refreshes asked for are counted.

#include "support/SimulatedProject.h"

#include "extension/capture/CaptureStep.h"
#include "extension/instance/Extension.h"
#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"

class CaptureProject : public SimulatedProject
{
protected:
    CaptureProject()
    {
        host = sim.addTrack("Host");
        sim.addHostedFx(host, pluginFxName, 1);
        slotTrack = sim.addTrack("Slot 1");
        addJsfx(slotTrack, "carrier.jsfx", "Quorvel carrier");
        synth = sim.addTrack("Synth");
        addFx(synth, "VST3: SimFilter (Simulated Audio)");
        take = sim.addTake(sim.addItem(synth), "Take");
        sim.addTakeFx(take, "VST3: SimGain (Simulated Audio)");
        bus = sim.addTrack("Bus");
        extension.pageUpdates.webView = &page;
        rescan();
    }

    void rescan() { extension.projectScan = readProjectScan(nullptr); }

    // One run of the tick's capture step.
    void tick()
    {
        runParameterCapture(extension, [this] { ++refreshes; });
    }

    // The "lastTouchedChanged" scripts the page received so far.
    juce::StringArray noticesSent() const
    {
        juce::StringArray notices;
        for (const auto& script : page.scripts)
            if (script.contains("lastTouchedChanged"))
                notices.add(script);
        return notices;
    }

    // Sets an FX parameter as the user would: moved, and then the last touched.
    void moveParam(MediaTrack* track, int fx, int param, double value)
    {
        ReaperApi::TrackFX_SetParamNormalized(track, fx, param, value);
        sim.touchParam(track, fx, param);
    }
    void moveTakeParam(int fx, int param, double value)
    {
        ReaperApi::TakeFX_SetParamNormalized(take, fx, param, value);
        sim.touchTakeParam(take, fx, param);
    }

    // A macro of the selected slot at (x, y); `id` decides its kind.
    juce::ValueTree addMacro(const juce::String& id, int x = 0, int y = 0)
    {
        juce::ValueTree macro{"Macro" + juce::String(extension.macrosTree.getNumChildren() + 1)};
        macro.setProperty("id", id, nullptr);
        macro.setProperty(IDs::X, x, nullptr);
        macro.setProperty(IDs::Y, y, nullptr);
        macro.setProperty(IDs::selected_slot, extension.rootTree[IDs::selected_slot], nullptr);
        extension.macrosTree.appendChild(macro, nullptr);
        return macro;
    }

    RecordingWebView page;
    Extension extension;
    MediaTrack* host = nullptr;
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    MediaItem_Take* take = nullptr;
    int refreshes = 0;
};
