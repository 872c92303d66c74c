#pragma once

// An instance with LFO, envelope and macro nodes whose carriers sit on its
// slot track in a simulated project, and a page that records what it is
// sent, refreshes included.

#include "support/CarrierProject.h"
#include "foundation/shared/Identifiers.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "modulation/modulators/ModulatorNode.h"
#include "support/RecordingWebView.h"

#include <vector>

using RefreshRecordingPage = RecordingWebView;

class CarrierInstance : public CarrierProject
{
protected:
    CarrierInstance()
    {
        slotTrack = sim.addTrack("Slot1");
        slot = slot_tree::slotsOf(extension.rootTree).getChild(0);
        slot.setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
        extension.project = sim.currentProject();
        extension.pageUpdates.webView = &page;
    }

    ~CarrierInstance() override
    {
        extension.pageUpdates.webView = nullptr;
        extension.modulatorNodes.clear();
        extension.carriers.clear();
    }

    // A node of the instance's "Macros" in its slot; mode "LFO" or "ENV"
    // gives it Props, an empty mode makes a macro.
    juce::ValueTree addNode(const juce::String& type, const juce::String& id,
                            const juce::String& mode = {})
    {
        auto node = slotNode(type, id, mode, slot[IDs::id]);
        extension.macrosTree.appendChild(node, nullptr);
        return node;
    }

    // The node's carrier effect on the slot track with its record in the
    // instance's list, as the attach leaves them.
    ParamLinkJSFX& addCarrier(const juce::ValueTree& node)
    {
        auto record = recordFor(slotTrack, node);
        record->node = node;
        record->props = node.getChildWithName(IDs::Props);
        record->lastValue = record->props[IDs::freeRate];
        return *extension.carriers.add(record.release());
    }

    // The LFO or envelope runtime of the node.
    ModulatorNode& addRuntime(const juce::String& id)
    {
        return *extension.modulatorNodes.add(
            new ModulatorNode(id, extension.rootTree, &extension.modulationEngine));
    }

    int fxOf(const ParamLinkJSFX& carrier) const { return carrier.resolve().fxIndex; }
    double sliderOf(const ParamLinkJSFX& carrier, int param)
    {
        return slider(slotTrack, fxOf(carrier), param);
    }
    double normalisedOf(const ParamLinkJSFX& carrier, int param)
    {
        return ReaperApi::TrackFX_GetParamNormalized(slotTrack, fxOf(carrier), param);
    }
    void setSlider(const ParamLinkJSFX& carrier, int param, double value)
    {
        ReaperApi::TrackFX_SetParam(slotTrack, fxOf(carrier), param, value);
    }

    // The slot track takes MIDI from every device, so injected MIDI reaches
    // the carriers.
    void listenToMidi()
    {
        setInfo(slotTrack, "I_RECINPUT", 6112);
        setInfo(slotTrack, "I_RECARM", 1);
        setInfo(slotTrack, "I_RECMON", 1);
    }

    void setInfo(MediaTrack* t, const char* key, double value)
    {
        ReaperApi::SetMediaTrackInfo_Value(t, key, value);
    }

    // The scripts the page received that mention the text.
    juce::StringArray scriptsWith(const juce::String& text) const { return page.scriptsWith(text); }

    RefreshRecordingPage page;
    Extension extension;
    MediaTrack* slotTrack = nullptr;
    juce::ValueTree slot;
};
