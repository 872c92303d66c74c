// Mapping mode: each newly touched target becomes a knob linked to the
// mapping macro, once; the host and slot tracks and the maker's effects are
// never mapped; link entries widen to the values their targets take.

#include "CaptureProject.h"

#include "modulation/graph/ModulationNode.h"
#include "modulation/ParamLinkManager.h"

#include <functional>

class MappingMode : public CaptureProject
{
protected:
    MappingMode()
    {
        macro = addMacro("macro-00000000000000000000000000000001");
        extension.parameterCapture.startMapping(macro["id"].toString());
    }

    juce::StringArray knobTypes() const
    {
        juce::StringArray types;
        for (const auto& knob : extension.paramsTree)
            types.add(knob.getType().toString());
        return types;
    }

    juce::ValueTree macro;
};

TEST_F(MappingMode, ATouchedParameterBecomesAKnobLinkedToTheMacroOnce)
{
    moveParam(synth, 0, 1, 0.4);
    tick();

    ASSERT_EQ(knobTypes(), juce::StringArray({"Param1"}));
    const auto knob = extension.paramsTree.getChild(0);
    EXPECT_EQ(knob[IDs::Name].toString(), "VST3: SimFilter (Simulated Audio)");
    EXPECT_EQ(knob[IDs::Text].toString(), "Resonance");
    EXPECT_EQ((int)knob[IDs::Track], 2);
    EXPECT_EQ((int)knob[IDs::FX], 0);
    EXPECT_EQ((int)knob[IDs::Param], 1);
    EXPECT_DOUBLE_EQ((double)knob[IDs::BaseValue], 0.4);
    EXPECT_FALSE(knob.hasProperty(IDs::Item));
    EXPECT_FALSE(knob.hasProperty(IDs::Sendidx));

    const auto entry = macro.getChildWithName("Param1");
    ASSERT_TRUE(entry.isValid()) << "the macro links to the new knob";
    EXPECT_TRUE(entry["id"].toString().startsWith("control-"));
    EXPECT_EQ(entry[IDs::Text].toString(), "Resonance");
    EXPECT_EQ(extension.parameterCapture.widenTargets, juce::Array<juce::ValueTree>({entry}));
    EXPECT_EQ(refreshes, 1);

    // The same touch again, unmoved or moved, adds nothing more.
    tick();
    moveParam(synth, 0, 1, 0.9);
    tick();
    EXPECT_EQ(knobTypes(), juce::StringArray({"Param1"}));
    EXPECT_EQ(macro.getNumChildren(), 1);
    EXPECT_EQ(refreshes, 1) << "a refused duplicate asks for no refresh";

    // A second parameter gets the next knob.
    moveParam(synth, 0, 2, 0.1);
    tick();
    EXPECT_EQ(knobTypes(), juce::StringArray({"Param1", "Param2"}));
    EXPECT_TRUE(macro.getChildWithName("Param2").isValid());
}

// The parameter mapped last, untouched since, at other indices because a
// track (a slot track made) or an effect moved ahead of it: its knob, which
// names the old indices until the graph finds them again, gets no twin.
TEST_F(MappingMode, AMappedParameterThatMovedIsNotTouchedAnew)
{
    struct Move
    {
        const char* what;
        std::function<void()> apply;
    };
    const Move moves[] = {
        {"a track inserted above its track", [] { ReaperApi::InsertTrackAtIndex(2, false); }},
        {"an effect moved ahead of its effect",
         [this] { sim.moveFx(synth, addFx(synth, "VST3: SimGain (Simulated Audio)"), 0); }},
    };
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.what);
        extension.paramsTree.removeAllChildren(nullptr);
        macro.removeAllChildren(nullptr);
        ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.1);
        extension.parameterCapture.startMapping(macro["id"].toString());
        moveParam(synth, 0, 1, 0.4);
        tick();
        ASSERT_EQ(knobTypes(), juce::StringArray({"Param1"}));
        const int refreshesBefore = refreshes;

        move.apply();
        rescan();
        tick();
        tick();
        EXPECT_EQ(knobTypes(), juce::StringArray({"Param1"}));
        EXPECT_EQ(macro.getNumChildren(), 1);
        EXPECT_EQ(refreshes, refreshesBefore);
    }
}

// The host track (with the plug-in itself) and the slot tracks sit at 0..S;
// the maker's effects elsewhere are not targets either.
TEST_F(MappingMode, ThePluginsOwnAndTheMakersEffectsAreNeverMapped)
{
    const int wet = ReaperApi::TrackFX_GetNumParams(host, 0) - 2;
    const int busCarrier = addJsfx(bus, "stray.jsfx", "Quorvel stray");
    rescan();

    struct Touch
    {
        const char* what;
        MediaTrack* track;
        int fx, param;
    };
    for (const auto& t : {Touch{"the plug-in's own Wet", host, 0, wet},
                          Touch{"a carrier's slider on the slot track", slotTrack, 0, 0},
                          Touch{"the maker's effect on another track", bus, busCarrier, 0}})
    {
        moveParam(t.track, t.fx, t.param, 0.3);
        tick();
        moveParam(t.track, t.fx, t.param, 0.8);
        tick();
        EXPECT_EQ(extension.paramsTree.getNumChildren(), 0) << t.what;
    }
    EXPECT_EQ(refreshes, 0);

    moveParam(synth, 0, 0, 0.3);
    tick();
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 1) << "the track after the last slot track";
}

TEST_F(MappingMode, TrackVolumeAndSendsBecomeKnobsToo)
{
    ReaperApi::CreateTrackSend(synth, bus);
    ReaperApi::CreateTrackSend(synth, bus);
    extension.parameterCapture.startMapping(macro["id"].toString());
    sim.touchTrack(bus);
    tick();

    ReaperApi::SetMediaTrackInfo_Value(bus, "D_VOL", 0.25);
    tick();
    ReaperApi::SetTrackSendUIVol(synth, 1, 2.0, 1);
    tick();
    ReaperApi::SetTrackSendUIPan(synth, 1, -1.0, 1);
    tick();

    ASSERT_EQ(knobTypes(), juce::StringArray({"Param1", "Param2", "Param3"}));
    const auto volume = extension.paramsTree.getChild(0);
    EXPECT_EQ(volume[IDs::Name].toString(), "Vol 4");
    EXPECT_EQ(volume[IDs::Text].toString(), "Vol");
    EXPECT_EQ((int)volume[IDs::Track], 3);
    EXPECT_EQ((int)volume[IDs::FX], -1);
    EXPECT_EQ((int)volume[IDs::Param], 2);
    EXPECT_DOUBLE_EQ((double)volume[IDs::BaseValue], 0.25) << "gain 0.25 sits at a quarter";
    EXPECT_FALSE(volume.hasProperty(IDs::Sendidx));

    const auto sendVolume = extension.paramsTree.getChild(1);
    EXPECT_EQ(sendVolume[IDs::Name].toString(), "SendVol 3 2");
    EXPECT_EQ((int)sendVolume[IDs::Param], 4);
    EXPECT_EQ((int)sendVolume[IDs::Sendidx], 1);
    EXPECT_EQ((int)sendVolume[IDs::SendCategory], 0);

    const auto sendPan = extension.paramsTree.getChild(2);
    EXPECT_EQ(sendPan[IDs::Name].toString(), "SendPan 3 2");
    EXPECT_EQ((int)sendPan[IDs::Param], 5);
    EXPECT_DOUBLE_EQ((double)sendPan[IDs::BaseValue], 0.0);
    EXPECT_EQ(macro.getNumChildren(), 3);
}

// Each entry made in mapping mode follows its knob's live value outward.
TEST_F(MappingMode, LinkEntriesWidenToTheValuesTheirTargetTakes)
{
    moveParam(synth, 0, 1, 0.4);
    tick();
    const auto knob = extension.paramsTree.getChild(0);
    auto entry = macro.getChildWithName(knob.getType());
    ASSERT_TRUE(entry.isValid());
    entry.setProperty(IDs::Min, 0.5, nullptr);
    entry.setProperty(IDs::Max, 0.5, nullptr);

    // The run-time graph's node for the knob, as the rebuild makes it.
    auto& graph = extension.paramLinkManager;
    auto* node = graph.nodes.add(new ModulationNode());
    initModulationNode(*node, knob, DestinationKind::fxParameter, ModulationNodeType::destination);
    auto* binding = graph.bindings.add(new ModulationNodeBinding());
    binding->tree = knob;
    binding->node = node;

    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.8);
    tick();
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.2);
    tick();
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.6);
    tick();
    EXPECT_DOUBLE_EQ((double)entry[IDs::Min], 0.2);
    EXPECT_DOUBLE_EQ((double)entry[IDs::Max], 0.8);

    extension.parameterCapture.stopMapping();
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.95);
    tick();
    EXPECT_DOUBLE_EQ((double)entry[IDs::Max], 0.8) << "only while mapping mode lasts";
}

// The snapshot reads a take FX through its take: a take parameter touched
// before mapping starts is captured only once it moves.
TEST_F(MappingMode, ATakeParameterTouchedBeforeIsCapturedOnlyOnceItMoves)
{
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.2);
    moveTakeParam(0, 0, 0.5);
    extension.parameterCapture.startMapping(macro["id"].toString());
    EXPECT_DOUBLE_EQ(extension.parameterCapture.touchedValue, 0.5);

    moveTakeParam(0, 0, 0.504);
    tick();
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 0);

    moveTakeParam(0, 0, 0.7);
    tick();
    ASSERT_EQ(extension.paramsTree.getNumChildren(), 1);
    const auto knob = extension.paramsTree.getChild(0);
    EXPECT_EQ((int)knob[IDs::Item], 0);
    EXPECT_EQ((int)knob[IDs::Take], 0);
    EXPECT_EQ(knob[IDs::Text].toString(), "Gain");
    EXPECT_DOUBLE_EQ((double)knob[IDs::BaseValue], 0.7);
}

// A track put before the touched parameter's track and taken out again (the
// refresh's temporary slot track is) shifts its indices there and back: it
// is still the parameter the snapshot holds, and nothing is mapped until it
// moves.
TEST_F(MappingMode, ATouchedParameterWhoseTrackShiftsIsNotTouchedAgain)
{
    moveParam(synth, 0, 1, 0.4);
    extension.parameterCapture.startMapping(macro["id"].toString());

    ReaperApi::InsertTrackAtIndex(2, false);
    rescan();
    tick();
    EXPECT_EQ(knobTypes(), juce::StringArray()) << "shifted to index 3";
    ReaperApi::DeleteTrack(ReaperApi::GetTrack(nullptr, 2));
    rescan();
    tick();
    EXPECT_EQ(knobTypes(), juce::StringArray()) << "back at index 2";
    EXPECT_EQ(refreshes, 0);

    moveParam(synth, 0, 1, 0.8);
    tick();
    ASSERT_EQ(knobTypes(), juce::StringArray({"Param1"}));
    EXPECT_EQ((int)extension.paramsTree.getChild(0)[IDs::Track], 2);
}
