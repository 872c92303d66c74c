// A state restore (REAPER's own undo makes one) into a running instance: the
// property links of the state it replaces are gone with it and leave
// nothing of theirs in the restored modulators or in the restored tree. And
// a saved state loaded into a new instance: an envelope stage set in REAPER
// comes back with it.

#include "InProcessReaper.h"

#include "foundation/host/GuidText.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/realtime/ModulatorState.h"
#include "support/StateBlobBytes.h"

#include <cmath>

namespace
{
const std::string lfoId = "lfo-000000000000000000000000000000a1";
const std::string envId = "lfo-000000000000000000000000000000e1";

// A state with an LFO at free rate `freeRate` and an envelope with attack
// `attack` on the slot whose track is `slotTrackGuid`; with `linked`, a macro
// at 1.0 whose links raise the LFO's rate by 0.3 and the attack by 0.2.
std::vector<std::uint8_t> stateBlob(const juce::String& slotTrackGuid, double freeRate,
                                    double attack, bool linked)
{
    const std::string slot = "slot-000000000000000000000000000000s1";
    const auto props = [](const std::string& mode, const std::string& extra) {
        return "<Props mode=\"Free\" nodeMode=\"" + mode + "\" lfoPosition=\"0.0\" " + extra + "/>";
    };
    std::string text = "<Ferrulo selected_slot=\"" + slot + "\"><Params/><Macros>";
    text += "<LFO1 id=\"" + lfoId + "\" selected_slot=\"" + slot + "\">" +
            props("LFO", "freeRate=\"" + std::to_string(freeRate) + "\"") + "</LFO1>";
    text += "<LFO2 id=\"" + envId + "\" selected_slot=\"" + slot + "\">" +
            props("ENV", "freeRate=\"0.5\" envAttack=\"" + std::to_string(attack) + "\"") +
            "</LFO2>";
    if (linked)
        text += "<Macro1 id=\"macro-000000000000000000000000000000m1\" Value=\"1.0\" "
                "selected_slot=\"" +
                slot +
                "\"><LFO1 id=\"control-1\" ModDepth=\"0.3\" destProp=\"freeRate\"/>"
                "<LFO2 id=\"control-2\" ModDepth=\"0.2\" destProp=\"envAttack\"/></Macro1>";
    text += "</Macros><Comments/><Slots><Slot1 id=\"" + slot + "\" TrackGUID=\"" +
            slotTrackGuid.toStdString() + "\"/></Slots></Ferrulo>";
    return state_blob_bytes::make(text);
}

class StateRestoreModulation : public InProcessReaper
{
protected:
    StateRestoreModulation()
    {
        reaper.addTrack("Host");
        slotTrack = reaper.addTrack("Slot 1");
    }

    void restore(AudioPluginAudioProcessor& processor, double freeRate, double attack, bool linked)
    {
        const auto blob = stateBlob(trackGuidHex(slotTrack), freeRate, attack, linked);
        processor.setStateInformation(blob.data(), static_cast<int>(blob.size()));
    }

    static ModulatorState* stateOf(Extension& extension, const std::string& id)
    {
        for (auto* node : extension.modulatorNodes)
            if (node->id == juce::String(id))
                return node->state;
        return nullptr;
    }

    static ModulatorNode* modulatorOf(Extension& extension, const std::string& id)
    {
        for (auto* node : extension.modulatorNodes)
            if (node->id == juce::String(id))
                return node;
        return nullptr;
    }

    // The envelope's attack slider on its carrier; -1 without a carrier.
    static double attackSliderOf(Extension& extension)
    {
        for (const auto* carrier : extension.carriers)
            if (carrier->nodeId == juce::String(envId))
                if (const auto at = carrier->resolve(); at.found)
                    return ReaperApi::TrackFX_GetParamNormalized(
                        at.track, at.fxIndex, CarrierParam::envFirstStageValue + 1);
        return -1.0;
    }

    static double attackIn(const Extension& extension)
    {
        for (const auto& node : extension.macrosTree)
            if (node["id"].toString() == juce::String(envId))
                return node.getChildWithName("Props")["envAttack"];
        return -1.0;
    }

    MediaTrack* slotTrack = nullptr;
};
} // namespace

TEST_F(StateRestoreModulation, TheReplacedStatesPropertyLinksLeaveTheRestoredModulatorsAlone)
{
    auto& processor = bindNew();
    auto& extension = processor.getExtension();
    restore(processor, 0.5, 0.15, true);
    reaper.fireTimer();
    reaper.fireTimer();
    ASSERT_NE(stateOf(extension, lfoId), nullptr);
    ASSERT_NEAR(stateOf(extension, lfoId)->rateHz.get(), 15.0 * std::pow(0.8, 4), 1e-5)
        << "the link raises the rate";
    ASSERT_NEAR(attackIn(extension), 0.35, 1e-6) << "the link raises the attack";

    restore(processor, 0.2, 0.4, false);
    reaper.fireTimer();
    reaper.fireTimer();

    ASSERT_NE(stateOf(extension, lfoId), nullptr);
    EXPECT_NEAR(stateOf(extension, lfoId)->rateHz.get(), 15.0 * std::pow(0.2, 4), 1e-6);
    EXPECT_NEAR(attackIn(extension), 0.4, 1e-6);
    ASSERT_NE(stateOf(extension, envId), nullptr);
}

// The envelope's attack slider moved in REAPER while no page shows the
// envelope, then the project saved and opened again: the new instance runs
// the envelope with that attack and its carrier shows it.
TEST_F(StateRestoreModulation, AnAttackMovedOnTheCarrierIsSavedWithTheEnvelope)
{
    auto& first = bindNew();
    restore(first, 0.5, 0.15, false);
    reaper.fireTimer();
    reaper.fireTimer();
    ASSERT_NEAR(attackSliderOf(first.getExtension()), 0.15, 1e-6);
    for (const auto* carrier : first.getExtension().carriers)
        if (carrier->nodeId == juce::String(envId))
        {
            const auto at = carrier->resolve();
            ReaperApi::TrackFX_SetParamNormalized(at.track, at.fxIndex,
                                                  CarrierParam::envFirstStageValue + 1, 0.3);
        }
    reaper.fireTimer();
    ASSERT_NE(modulatorOf(first.getExtension(), envId), nullptr);
    ASSERT_NEAR(modulatorOf(first.getExtension(), envId)->envAttack, 0.3f, 1e-6f);

    juce::MemoryBlock saved;
    first.getStateInformation(saved);
    destroy(first);
    auto& second = bindNew();
    second.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    reaper.fireTimer();
    reaper.fireTimer();

    auto& extension = second.getExtension();
    const auto* envelope = modulatorOf(extension, envId);
    ASSERT_NE(envelope, nullptr);
    EXPECT_NEAR(envelope->envAttack, 0.3f, 1e-6f);
    EXPECT_NEAR(attackIn(extension), 0.3, 1e-6);
    EXPECT_NEAR(attackSliderOf(extension), 0.3, 1e-6);
}
