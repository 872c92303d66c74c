// Learned MIDI controllers written into the macros' carriers again, as after
// the page's undo and redo.

#include "support/SimulatedProject.h"

#include "extension/instance/Extension.h"
#include "extension/midilearn/MidiLearnPush.h"
#include "modulation/carriers/CarrierSliders.h"

namespace
{
// Checks that the MIDI controller and channel stored on macro nodes reach the sliders of the JSFX
// carrier with the same id. The fixture puts carrier effects on one simulated track and keeps a
// node tree and a carrier list beside them; a test alters nodes or sliders, pushes once and reads
// the sliders back. Sliders count from 1 in the script but parameters from 0, so MIDI CC is
// parameter 1 and MIDI Channel parameter 2. With nothing learned they hold -1 and 0.
const char* const carrierScript = "desc:Quorvel Macro\r\n"
                                  "slider1:0<0,1,0.001>Value\r\n"
                                  "slider2:-1<-1,128,1>MIDI CC\r\n"
                                  "slider3:0<0,16,1>MIDI Channel\r\n"
                                  "slider4:0<0,1,0.001>MIDI Input\r\n";
} // namespace

// Node, carrier and effect share one index, 0 for macro-a and 1 for macro-b, so tests address all
// three by the same number until they remove something.
class MidiLearnPush : public SimulatedProject
{
protected:
    MidiLearnPush()
    {
        slotTrack = sim.addTrack("Slot1");
        resource.write("Effects/Quorvel/test/carrier.jsfx", carrierScript);
        for (const char* id : {"macro-a", "macro-b"})
        {
            const int fx = addFx(slotTrack, "JS:Quorvel/test/carrier.jsfx");
            carriers.add(new ParamLinkJSFX(trackGuidHex(slotTrack), id,
                                           trackFxGuidHex(slotTrack, fx), "carrier.jsfx", false));
            macros.appendChild(juce::ValueTree("Macro").setProperty("id", id, nullptr), nullptr);
        }
    }

    ~MidiLearnPush() override { carriers.clear(); }

    // Returns the value in the slider's own units, not scaled to 0..1, so a controller number can
    // be compared directly.
    double slider(int fx, int param) const
    {
        double low = 0, high = 0;
        return ReaperApi::TrackFX_GetParam(slotTrack, fx, param, &low, &high);
    }

    MediaTrack* slotTrack = nullptr;
    juce::ValueTree macros{"Macros"};
    CarrierList carriers;
};

TEST_F(MidiLearnPush, LearnedControllersAreWrittenAndForgottenOnesCleared)
{
    macros.getChild(0)
        .setProperty("MidiCC", "74", nullptr)
        .setProperty("MidiChannel", "3", nullptr);
    // The second node has no controller, so these values are leftovers of a learn that was undone:
    // 21 must fall back to -1 and channel 5 to 0.
    ReaperApi::TrackFX_SetParam(slotTrack, 1, 1, 21);
    ReaperApi::TrackFX_SetParam(slotTrack, 1, 2, 5);
    carriers[1]->lastMidiInput = 0.7;
    // Writing with the track in write mode while playing would record
    // automation, unless the mode is set aside for the writes.
    ReaperApi::SetTrackAutomationMode(slotTrack, 3);
    sim.setPlayState(1);

    pushMidiLearnToCarriers(macros, carriers);

    EXPECT_EQ(slider(0, 1), 74);
    EXPECT_EQ(slider(0, 2), 3);
    EXPECT_EQ(slider(1, 1), -1) << "the undo removed its controller";
    EXPECT_EQ(slider(1, 2), 0);
    EXPECT_EQ(carriers[1]->lastMidiInput, 0.0);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 3);
    // With false as its last argument GetFXEnvelope creates nothing, so null means that the writes
    // left no envelope behind.
    for (int fx = 0; fx < 2; ++fx)
        for (int param = 1; param <= 2; ++param)
            EXPECT_EQ(ReaperApi::GetFXEnvelope(slotTrack, fx, param, false), nullptr)
                << "no automation recorded";
}

TEST_F(MidiLearnPush, CarriersWithoutNodeOrEffectAreSkipped)
{
    // Carrier 0 loses its node but keeps its effect; carrier 1 keeps its node but loses its
    // effect.
    macros.removeChild(0, nullptr);
    ReaperApi::TrackFX_SetParam(slotTrack, 0, 1, 21);
    ReaperApi::TrackFX_Delete(slotTrack, 1);
    carriers[1]->stale = true;

    pushMidiLearnToCarriers(macros, carriers);

    EXPECT_EQ(slider(0, 1), 21) << "its node is gone";
    EXPECT_EQ(ReaperApi::TrackFX_GetCount(slotTrack), 1);
}

TEST_F(MidiLearnPush, AnInstancePushesItsOwnMacrosIntoItsOwnCarriers)
{
    Extension extension;
    // The node's type differs from the fixture's and its controller is a number instead of text;
    // the id ties it to the carrier.
    extension.macrosTree.appendChild(juce::ValueTree("Macro1")
                                         .setProperty("id", "macro-b", nullptr)
                                         .setProperty("MidiCC", 11, nullptr)
                                         .setProperty("MidiChannel", 16, nullptr),
                                     nullptr);
    // The carrier moves from one list to the other, while its effect stays at index 1 on the
    // track.
    extension.carriers.add(carriers.removeAndReturn(1));

    extension.pushMidiLearnToJsfx();

    EXPECT_EQ(slider(1, 1), 11);
    EXPECT_EQ(slider(1, 2), 16);
    EXPECT_EQ(slider(0, 1), -1) << "another instance's carrier";
}

// The channel slider is shared with the controllers learned onto an LFO's
// morph and an envelope's stages, which the carrier alone holds: an undo of
// another node's learn leaves it to them, so that they still follow.
TEST_F(MidiLearnPush, AChannelAMorphOrStageControllerReadsIsKept)
{
    // One script for both kinds: the LFO's morph controller at slider 5,
    // the envelope's stage controllers at 8, 10, ... 18.
    std::string script = "desc:Quorvel LFO\r\n"
                         "slider1:0<0,1,0.001>Free Rate\r\n"
                         "slider2:-1<-1,128,1>MIDI CC\r\n"
                         "slider3:0<0,16,1>MIDI Channel\r\n"
                         "slider4:0<0,1,0.001>MIDI Input\r\n"
                         "slider5:-1<-1,128,1>Morph CC\r\n"
                         "slider6:0<0,1,0.001>Morph MIDI In\r\n"
                         "slider7:0<0,1,0.001>Morph\r\n";
    for (int k = 0; k < 6; ++k)
        script += "slider" + std::to_string(8 + 2 * k) + ":-1<-1,128,1>Stage CC\r\nslider" +
                  std::to_string(9 + 2 * k) + ":0<0,1,0.001>Stage MIDI In\r\n";
    resource.write("Effects/Quorvel/test/modulator.jsfx", script);
    struct Case
    {
        const char* id;
        bool isEnv;
        int controllerSlider; // -1: none learned
        double channelAfter;
    };
    // Adding 2 passes over the first stage's MIDI In slider to the second stage's CC, so a stage
    // other than the first is covered.
    const Case cases[] = {{"lfo-morph", false, CarrierParam::morphCc, 2},
                          {"env-attack", true, CarrierParam::envFirstStageCc + 2, 2},
                          {"lfo-none", false, -1, 0},
                          {"env-none", true, -1, 0}};
    carriers.clear();
    macros.removeAllChildren(nullptr);
    std::vector<int> effects;
    for (const auto& c : cases)
    {
        // The fixture's two effects are still on the track, so the new ones do not start at 0 and
        // their indices are kept.
        const int fx = effects.emplace_back(addFx(slotTrack, "JS:Quorvel/test/modulator.jsfx"));
        auto* carrier = carriers.add(new ParamLinkJSFX(
            trackGuidHex(slotTrack), c.id, trackFxGuidHex(slotTrack, fx), "modulator.jsfx", true));
        carrier->isEnv = c.isEnv;
        macros.appendChild(juce::ValueTree("LFO").setProperty("id", c.id, nullptr), nullptr);
        // Every case starts on channel 2, so only a controller learned below can keep it; without
        // one it must return to 0.
        ReaperApi::TrackFX_SetParam(slotTrack, fx, CarrierParam::midiChannel, 2);
        if (c.controllerSlider >= 0)
            ReaperApi::TrackFX_SetParam(slotTrack, fx, c.controllerSlider, 12);
    }

    pushMidiLearnToCarriers(macros, carriers);

    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const int fx = effects[k];
        EXPECT_EQ(slider(fx, CarrierParam::midiCc), -1) << cases[k].id;
        EXPECT_EQ(slider(fx, CarrierParam::midiChannel), cases[k].channelAfter) << cases[k].id;
    }
}
