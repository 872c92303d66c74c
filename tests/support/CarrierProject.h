#pragma once

// Carrier effects on slot tracks of a simulated project, and a spy that
// records the automation mode in force at every slider write.

#include "support/SimulatedProject.h"

#include "foundation/host/GuidText.h"
#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/carriers/JsfxCarrierWriter.h"
#include "modulation/carriers/JsfxProjectFolder.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"

#include <string>
#include <vector>

struct SliderWrite
{
    int param;
    double value;
    int automationMode; // the track's mode when the write happened
    bool operator==(const SliderWrite&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SliderWrite& w)
{
    return out << "{param " << w.param << " = " << w.value << ", mode " << w.automationMode << "}";
}

class CarrierProject : public SimulatedProject
{
protected:
    CarrierProject() { sim.setProjectPath(sim.currentProject(), "/songs/Demo.RPP"); }

    static juce::ValueTree carrierNode(const juce::String& type, const juce::String& id)
    {
        juce::ValueTree node(type);
        node.setProperty("id", id, nullptr);
        node.setProperty(IDs::Text, id, nullptr);
        return node;
    }

    // The node with the Props of an LFO (mode "LFO") or an envelope ("ENV").
    static juce::ValueTree withProps(juce::ValueTree node, const juce::String& mode)
    {
        jassert(mode == "LFO" || mode == "ENV");
        node.appendChild(state_trees::modulatorProps(mode == "ENV", {}), nullptr);
        return node;
    }

    // A node of the slot with id `slotId`: mode "LFO" or "ENV" gives it
    // Props, an empty mode makes a macro.
    static juce::ValueTree slotNode(const juce::String& type, const juce::String& id,
                                    const juce::String& mode, const juce::var& slotId)
    {
        auto node = carrierNode(type, id);
        if (mode.isNotEmpty())
            node = withProps(node, mode);
        node.setProperty(IDs::selected_slot, slotId, nullptr);
        return node;
    }

    // Adds the node's carrier effect to the track, as attaching would.
    int addCarrierFx(MediaTrack* track, const juce::ValueTree& node)
    {
        const auto folder = jsfxProjectFolder();
        writeCarrierScriptIfMissing(folder, node);
        const auto name = carrierFxName(folder, node.getProperty("id").toString());
        return ReaperApi::TrackFX_AddByName(track, name.toRawUTF8(), false, 1);
    }

    // A record for a carrier effect just added to the track.
    std::unique_ptr<ParamLinkJSFX> recordFor(MediaTrack* track, const juce::ValueTree& node)
    {
        const int fx = addCarrierFx(track, node);
        auto record = std::make_unique<ParamLinkJSFX>(
            trackGuidHex(track), node.getProperty("id").toString(), trackFxGuidHex(track, fx),
            jsfxProjectFolder().getFullPathName(), node.getType().toString().startsWith("LFO"));
        record->isEnv = node.getChildWithName(IDs::Props)[IDs::nodeMode].toString() == "ENV";
        return record;
    }

    double slider(MediaTrack* track, int fx, int param)
    {
        return ReaperApi::TrackFX_GetParam(track, fx, param, nullptr, nullptr);
    }

    int fxCount(MediaTrack* track) { return ReaperApi::TrackFX_GetCount(track); }

    // From now on every TrackFX_SetParam is recorded in sliderWrites.
    void spyOnSliderWrites()
    {
        spied = this;
        forwardSetParam = simFunction<reaper::fn::TrackFX_SetParam>("TrackFX_SetParam");
        replaceEntry(reaper_api::index::TrackFX_SetParam,
                     reinterpret_cast<void*>(&recordingSetParam));
    }

    ~CarrierProject() override { spied = nullptr; }

    std::vector<SliderWrite> sliderWrites;

private:
    static bool recordingSetParam(MediaTrack* track, int fx, int param, double value)
    {
        const int mode = ReaperApi::GetTrackAutomationMode(track);
        spied->sliderWrites.push_back({param, value, mode});
        return spied->forwardSetParam(track, fx, param, value);
    }

    static inline CarrierProject* spied = nullptr;
    reaper::fn::TrackFX_SetParam forwardSetParam = nullptr;
};
