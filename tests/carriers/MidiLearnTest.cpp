// MIDI learn against the simulated REAPER's recent MIDI input: which event a
// learn takes, what it writes into the tree and the carriers, and what the
// page hears.

#include "CarrierInstance.h"

#include "extension/midilearn/MidiLearn.h"
#include "modulation/carriers/CarrierSliders.h"
#include "unit/PageScriptRunner.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;
} // namespace

// Sets up a macro, an LFO and an envelope carrier on slotTrack, which stands in automation mode 3
// with the transport playing. The tests arm a learn by setting fields on extension, inject raw
// MIDI bytes, run one poll with runMidiLearn, and then compare the tree, the carriers' sliders and
// the scripts sent to the page.
class MidiLearn : public CarrierInstance
{
protected:
    MidiLearn()
    {
        macro = addNode("Macro1", "macro-m");
        macroFx = addCarrierFx(slotTrack, macro);
        lfo = &addCarrier(addNode("LFO1", "lfo-l", "LFO"));
        env = &addCarrier(addNode("LFO2", "lfo-e", "ENV"));
        // The spy goes in after the carriers are made, so sliderWrites starts without the writes
        // of their creation. Some tests expect it to be empty without clearing it first.
        spyOnSliderWrites();
        // The carriers' sliders are set while the track writes automation.
        ReaperApi::SetTrackAutomationMode(slotTrack, 3);
        sim.setPlayState(1);
        page.scripts.clear();
    }

    // An armed macro shows in two places, the extension's id and a property of the root tree, and
    // a finished learn has to empty both. The null undo manager keeps the arming out of the undo
    // history that one test steps back through.
    void armMacro()
    {
        extension.midiLearnMacroId = "macro-m";
        extension.rootTree.setProperty("MidiLearnMacro", "macro-m", nullptr);
    }

    // The writes REAPER saw, each with the automation mode in force.
    std::vector<SliderWrite> writes(std::initializer_list<std::pair<int, double>> expected)
    {
        std::vector<SliderWrite> result;
        // The expected mode is 0 although the track stands in mode 3 before and after a learn. A
        // matching write therefore shows that the learn left write mode for the slider change, and
        // the separate checks for mode 3 show that it put the mode back.
        for (const auto& [param, value] : expected)
            result.push_back({param, value, 0});
        return result;
    }

    juce::ValueTree macro;
    int macroFx = -1;
    ParamLinkJSFX* lfo = nullptr;
    ParamLinkJSFX* env = nullptr;
};

// The three learns run in turn on the same macro, so the undo at the end has an earlier learn to
// return to.
TEST_F(MidiLearn, AMacroLearnsControllerOrPitchBendWithItsChannelInOneUndoStep)
{
    const struct
    {
        Bytes bytes;
        // Pitch bend has no controller number, so it is stored as 128, one above the highest
        // controller, 127. The channel counts from 1 and is the low half of the status byte plus
        // one: 0xE2 gives 3 and 0xBF gives 16. Missing data bytes read as controller 0.
        int controller, channel;
    } cases[] = {
        {{0xE2, 0x00, 0x40}, 128, 3}, // pitch bend, channel 3
        {{0xBF, 74, 100}, 74, 16},
        {{0xB0}, 0, 1}, // a control change one byte long
    };
    // The carrier's MIDI input still holds what it was given when the macro
    // was made; the macro starts following it from the value it has now.
    macro.setProperty(IDs::Value, 0.25, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.controller);
        sliderWrites.clear();
        page.refreshes.clear();
        armMacro();
        sim.injectMidi(c.bytes);

        runMidiLearn(extension);

        EXPECT_EQ(static_cast<int>(macro[IDs::MidiCC]), c.controller);
        EXPECT_EQ(static_cast<int>(macro[IDs::MidiChannel]), c.channel);
        // The third write is the macro's own value, not the value in the event: the second case
        // sends 100 and still expects {1, 74}, {2, 16}, {3, 0.25}.
        EXPECT_EQ(sliderWrites, writes({{1, c.controller}, {2, c.channel}, {3, 0.25}}));
        EXPECT_EQ(slider(slotTrack, macroFx, 1), c.controller);
        EXPECT_EQ(slider(slotTrack, macroFx, 2), c.channel);
        EXPECT_DOUBLE_EQ(slider(slotTrack, macroFx, 3), 0.25);
        EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 3);
        // One refresh comes with the new event even when no macro can be found, as the next test
        // shows. The completed learn adds the second.
        EXPECT_EQ(page.refreshes, juce::StringArray({"midiLearnUpdate", "midiLearnUpdate"}));
        EXPECT_TRUE(extension.midiLearnMacroId.isEmpty());
        EXPECT_EQ(extension.rootTree["MidiLearnMacro"].toString(), "");
        EXPECT_EQ(extension.undoManager.getUndoDescription(), "MIDI Learn");
    }

    // One undo takes both properties back to the previous learn.
    extension.undoManager.undo();
    // The third pass left controller 0 on channel 1, so undoing it brings back 74 and 16 from the
    // second pass. The slider keeps the 0 that the third pass wrote.
    EXPECT_EQ(static_cast<int>(macro[IDs::MidiCC]), 74);
    EXPECT_EQ(static_cast<int>(macro[IDs::MidiChannel]), 16);
    EXPECT_EQ(slider(slotTrack, macroFx, 1), 0) << "the carrier is not part of the undo step";
}

TEST_F(MidiLearn, ALearnForAMacroThatIsGoneStaysArmedAndOnlyRefreshes)
{
    // The fixture's macro still refers to the detached node, but the learn looks the id up in the
    // tree and finds nothing. The event counts as seen all the same, which learnedMidiCc shows.
    extension.macrosTree.removeChild(macro, nullptr);
    armMacro();
    sim.injectMidi({0xB0, 7, 1});

    runMidiLearn(extension);

    EXPECT_EQ(extension.midiLearnMacroId, "macro-m");
    EXPECT_EQ(extension.learnedMidiCc, 7);
    EXPECT_EQ(page.refreshes, juce::StringArray({"midiLearnUpdate"}));
    EXPECT_TRUE(sliderWrites.empty());
    EXPECT_EQ(extension.rootTree["MidiLearnMacro"].toString(), "macro-m");
}

TEST_F(MidiLearn, TakesOnlyRecentEventsAndEachEventOnce)
{
    struct Step
    {
        const char* what;
        Bytes bytes; // empty: no new event
        int age;     // samples between the event and the poll
        bool learns;
    };
    // The rows depend on their order, because what counts as new is judged against the event
    // before. The age limit includes its end: 24000 samples still learns and 24001 does not. In
    // the third row the earlier event is 200 samples old, well within the limit, so it is refused
    // for having been taken already. The fourth row has the age that event had when it was
    // learned, so the time stamp alone cannot tell events apart.
    const Step steps[] = {
        {"an event older than 24,000 samples", {0xB0, 1, 0}, 24001, false},
        {"a recent event", {0xB0, 2, 0}, 100, true},
        {"the same event again, its time stamp moved on", {}, 100, false},
        {"a newer event with the time stamp the last one had", {0xB0, 3, 0}, 100, true},
        {"an event exactly 24,000 samples old", {0xB0, 5, 0}, 24000, true},
        {"a note-on for the macro learn", {0x90, 60, 100}, 0, false},
        {"a control change after it", {0xB0, 4, 0}, 0, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        // A successful learn disarms the macro, so it is armed again for each step. The -1 then
        // tells a learn in this step from a controller left by an earlier one.
        armMacro();
        extension.learnedMidiCc = -1;
        if (!step.bytes.empty())
            sim.injectMidi(step.bytes);
        // The clock moves after the event goes in, so the step's age is the distance between the
        // event and the poll.
        sim.advanceMidiClock(step.age);
        runMidiLearn(extension);
        EXPECT_EQ(extension.learnedMidiCc != -1, step.learns);
        if (step.learns)
        {
            // The empty row does not learn, so bytes[1] is read only where there are bytes.
            EXPECT_EQ(extension.learnedMidiCc, step.bytes[1]);
        }
    }
}

TEST_F(MidiLearn, AnEventTakenByTheMacroLearnIsNotSeenByTheNoteLearn)
{
    armMacro();
    extension.noteLearnNodeId = "lfo-l";
    extension.noteLearnField = "low";
    sim.injectMidi({0x90, 60, 100});

    runMidiLearn(extension);

    EXPECT_EQ(extension.midiLearnMacroId, "macro-m") << "a note-on is no controller";
    EXPECT_EQ(extension.noteLearnNodeId, "lfo-l") << "the note was consumed";
    EXPECT_TRUE(scriptsWith("midiNoteDetected").isEmpty());

    // No new event was injected, so this poll meets the same note-on, which the armed macro learn
    // has already used up.
    runMidiLearn(extension);
    EXPECT_EQ(extension.noteLearnNodeId, "lfo-l") << "and stays consumed";
}

// The learned note replaces the end named by field, and the other end moves only if the range
// would turn inside out. Low 90 against high 64 gives 90 to 90, high 10 against low 20 gives 10 to
// 10, while low 30 against high 100 leaves the 100 alone.
TEST_F(MidiLearn, ATriggerNoteMovesOneEndOfTheRangeAndTheOtherWhenItMustFollow)
{
    const struct
    {
        ParamLinkJSFX* carrier;
        const char* field;
        int note, lowBefore, highBefore, low, high;
        int lowParam;
    } cases[] = {
        {lfo, "low", 90, 0, 64, 90, 90, CarrierParam::lfoNoteLow},
        {lfo, "high", 10, 20, 127, 10, 10, CarrierParam::lfoNoteLow},
        {env, "low", 30, 20, 100, 30, 100, CarrierParam::envNoteLow},
        {env, "high", 15, 20, 100, 15, 15, CarrierParam::envNoteLow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field + juce::String(c.note));
        extension.modulatorNodes.clear();
        c.carrier->props.setProperty(IDs::triggerMidiNoteLow, c.lowBefore, nullptr);
        c.carrier->props.setProperty(IDs::triggerMidiNoteHigh, c.highBefore, nullptr);
        addRuntime(c.carrier->nodeId);
        extension.noteLearnNodeId = c.carrier->nodeId;
        extension.noteLearnField = c.field;
        sliderWrites.clear();
        page.scripts.clear();
        // By MIDI convention a note-on with velocity 0 is a release, yet the learn accepts it as a
        // note.
        sim.injectMidi({0x93, static_cast<std::uint8_t>(c.note), 0}); // velocity 0 too

        runMidiLearn(extension);

        EXPECT_EQ(static_cast<int>(c.carrier->props[IDs::triggerMidiNoteLow]), c.low);
        EXPECT_EQ(static_cast<int>(c.carrier->props[IDs::triggerMidiNoteHigh]), c.high);
        // Both ends are written even if one did not change: the third case sends 30 and also the
        // old 100. The high note's slider directly follows the low one's on both kinds of carrier.
        EXPECT_EQ(sliderWrites, writes({{c.lowParam, c.low}, {c.lowParam + 1, c.high}}));
        EXPECT_TRUE(extension.noteLearnNodeId.isEmpty());
        EXPECT_EQ(scriptsWith("midiNoteDetected").size(), 1);
    }
}

TEST_F(MidiLearn, TheNoteLearnEndsWithItsReportAlsoWithoutRuntime)
{
    // No node has this id, so there is no stored range to keep and the report gives the learned
    // note, 61, for both ends.
    extension.noteLearnNodeId = "lfo-gone";
    extension.noteLearnField = "high";
    sim.injectMidi({0x90, 61, 1});

    runMidiLearn(extension);

    EXPECT_TRUE(extension.noteLearnNodeId.isEmpty());
    EXPECT_TRUE(sliderWrites.empty());
    const auto told = scriptsWith("midiNoteDetected");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0],
              "window.dispatchEvent(new CustomEvent('midiNoteDetected', { detail: { nodeId: "
              "'lfo-gone', field: 'high', note: 61, low: 61, high: 61 } }));");
}

// Stage k keeps its controller in slider 2k + 7, so decay, stage 3, writes slider 13 and delay,
// stage 0, writes slider 7. Slider 2 holds the channel for all stages together, here 5 from status
// 0xB4. An unusable target writes nothing but still ends the learn and reports to the page.
TEST_F(MidiLearn, AnEnvelopeStageLearnsItsControllerOnTheSharedChannel)
{
    const struct
    {
        const char* what;
        juce::String target;
        int stage;
        std::vector<SliderWrite> expected;
    } cases[] = {
        {"decay", "lfo-e", 3, writes({{13, 21}, {2, 5}})},
        {"delay", "lfo-e", 0, writes({{7, 21}, {2, 5}})},
        // Slider 2k + 7 of anything else is a note, gate, stage value or
        // REAPER's own parameter.
        {"a stage the envelope lacks", "lfo-e", 6, {}},
        {"an LFO", "lfo-l", 1, {}},
        {"a node without carrier", "lfo-x", 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sliderWrites.clear();
        page.scripts.clear();
        extension.envCcLearnNodeId = c.target;
        extension.envCcLearnStage = c.stage;
        sim.injectMidi({0xB4, 21, 64});

        runMidiLearn(extension);

        EXPECT_EQ(sliderWrites, c.expected);
        EXPECT_TRUE(extension.envCcLearnNodeId.isEmpty());
        EXPECT_EQ(extension.envCcLearnStage, -1);
        const auto told = scriptsWith("envCCLearnResult");
        ASSERT_EQ(told.size(), 1) << "the page is told in every case";
        EXPECT_EQ(told[0], "window.dispatchEvent(new CustomEvent('envCCLearnResult', { "
                           "detail: { nodeId: '" +
                               c.target + "', paramIdx: " + juce::String(c.stage) +
                               ", cc: 21 } }));");
    }
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 3);
}

TEST_F(MidiLearn, AnLfoLearnsItsMorphControllerAndEnvelopesDoNot)
{
    for (const auto* target : {"lfo-e", "lfo-l"})
    {
        // The second pass clears what the first one recorded, so the write list after the loop
        // speaks for the LFO alone. The envelope is judged by its own slider instead.
        sliderWrites.clear();
        extension.morphCcLearnNodeId = target;
        sim.injectMidi({0x90, 1, 1}); // no control change: ignored, learn stays
        runMidiLearn(extension);
        EXPECT_EQ(extension.morphCcLearnNodeId, target);
        sim.injectMidi({0xB1, 33, 0});
        runMidiLearn(extension);
        EXPECT_TRUE(extension.morphCcLearnNodeId.isEmpty());
    }
    EXPECT_EQ(sliderWrites, writes({{CarrierParam::morphCc, 33}, {CarrierParam::midiChannel, 2}}));
    EXPECT_EQ(sliderOf(*lfo, CarrierParam::morphCc), 33);
    EXPECT_EQ(sliderOf(*env, CarrierParam::envNoteLow), 0) << "the envelope's slider 5";
    EXPECT_EQ(scriptsWith("morphCCLearnResult").size(), 2);
}

TEST_F(MidiLearn, IdsFromThePageReachItsScriptsIntact)
{
    // The id holds a quote, a backslash, a line feed, the line separator U+2028 and a closing
    // script tag, which could break a quoted script string if copied in as they are. Running the
    // scripts and comparing the ids that come out tests the result, whatever form of escaping is
    // used.
    const auto hostile = juce::String::fromUTF8("lfo-'); alert(1); ('\\\n\xe2\x80\xa8</script>");
    extension.noteLearnNodeId = hostile;
    extension.noteLearnField = "low'";
    sim.injectMidi({0x90, 60, 1});
    runMidiLearn(extension);
    extension.envCcLearnNodeId = hostile;
    extension.envCcLearnStage = 2;
    sim.injectMidi({0xB0, 60, 1});
    runMidiLearn(extension);
    extension.morphCcLearnNodeId = hostile;
    sim.injectMidi({0xB0, 61, 1});
    runMidiLearn(extension);
    const auto told = scriptsWith("dispatchEvent");
    ASSERT_EQ(told.size(), 3);

    const auto result = page_script::run(told);
    // Without node there is nothing to run the scripts with, but the count of three reports has
    // been checked by then.
    if (result.isVoid())
        GTEST_SKIP() << "node is not available";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    const auto* calls = result["calls"].getArray();
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->size(), 3);
    for (const auto& call : *calls)
    {
        EXPECT_EQ(call["fn"].toString(), "dispatchEvent");
        EXPECT_EQ(call["args"][0]["detail"]["nodeId"].toString(), hostile);
    }
    // The calls keep the order of the learns, so the first is the note learn, the one of the three
    // whose field is set here.
    EXPECT_EQ((*calls)[0]["args"][0]["detail"]["field"].toString(), "low'");
}
