// The audio thread's pass over the run-time graph, against the simulated
// REAPER: what links add, what is written where, when nothing is written,
// and what goes back to the timer side.

#include "GraphPassFixture.h"

#include "modulation/realtime/ModulatorState.h"

#include <atomic>
#include <vector>

namespace
{
TEST(LinkContribution, ShapesScalesAndTurnsTheSourceValue)
{
    struct Case
    {
        double source;
        double depth;
        double skew;
        bool invert;
        bool bipolar;
        double expected;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.5, false, false, 0.5},
        {0.5, 1.0, 0.5, false, false, 0.5},                // skew 0.5: straight
        {0.5, 1.0, 0.0, false, false, 0.0625},             // skew 0: fourth power
        {0.5, 1.0, 1.0, false, false, 0.8408964152537145}, // skew 1: fourth root
        {0.5, 1.0, 0.5, false, true, 0.0},                 // bipolar around the middle
        {0.0, 1.0, 0.5, false, true, -0.5},
        {1.0, 0.4, 0.5, true, false, -0.4}, // inverted
        {0.0, 0.4, 0.5, true, true, 0.2},   // inverted after the bipolar shift
        {1.7, 0.5, 0.5, false, false, 0.5}, // sources are clamped before shaping
        {-0.3, 1.0, 0.5, false, true, -0.5},
        {0.8, 0.0, 0.0, false, false, 0.0},
    };
    for (const auto& c : cases)
    {
        juce::ValueTree entry("Param1");
        entry.setProperty(IDs::ModDepth, c.depth, nullptr);
        entry.setProperty(IDs::Skew, c.skew, nullptr);
        entry.setProperty(IDs::Direction, c.invert, nullptr);
        entry.setProperty(IDs::Bipolar, c.bipolar, nullptr);
        const ModulationLink link(0, 1, entry);
        EXPECT_NEAR(linkContribution(link, c.source), c.expected, 1e-6)
            << "source " << c.source << " depth " << c.depth << " skew " << c.skew << " invert "
            << c.invert << " bipolar " << c.bipolar;
    }
}

// Counts the parameter writes that reach REAPER.
std::atomic<void*> forwardedSetter{nullptr};
std::atomic<int> parameterWrites{0};

bool countingSetter(MediaTrack* track, int fx, int param, double value)
{
    ++parameterWrites;
    return reinterpret_cast<reaper::fn::TrackFX_SetParamNormalized>(forwardedSetter.load())(
        track, fx, param, value);
}

class GraphPass : public GraphPassFixture
{
protected:
    ~GraphPass() override
    {
        if (forwardedSetter.load() != nullptr)
            reaper_api::entries[reaper_api::index::TrackFX_SetParamNormalized].store(
                forwardedSetter.exchange(nullptr));
    }

    void countWrites()
    {
        auto& entry = reaper_api::entries[reaper_api::index::TrackFX_SetParamNormalized];
        forwardedSetter = entry.load();
        entry.store(reinterpret_cast<void*>(&countingSetter));
        parameterWrites = 0;
    }

public:
    // What REAPER shows for the synth track's volume and pan, its first
    // send's volume and pan.
    double trackVolume() const { return volPan(false, true); }
    double trackPan() const { return volPan(false, false); }
    double sendVolume() const { return volPan(true, true); }
    double sendPan() const { return volPan(true, false); }

    double volPan(bool send, bool volume) const
    {
        double vol = -1.0, pan = -2.0;
        if (send)
            ReaperApi::GetTrackSendUIVolPan(synth, 0, &vol, &pan);
        else
            ReaperApi::GetTrackUIVolPan(synth, &vol, &pan);
        return volume ? vol : pan;
    }

protected:
    GraphPass() = default;
};
} // namespace

TEST_F(GraphPass, LinksAddToTheHandedBaseAndTheClampedTotalIsWritten)
{
    const int knob = addKnob(0, 1, 0.2);
    const int a = addSource(1.0);
    const int b = addSource(1.0);
    link(a, knob, 0.5);
    auto& second = link(b, knob, 0.5);
    linkRanges();

    handBase(knob, 0.2);
    evaluate();
    EXPECT_DOUBLE_EQ(param(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(node(knob).total, 1.0);
    EXPECT_DOUBLE_EQ(node(knob).lastWritten, 1.0);
    EXPECT_DOUBLE_EQ(node(knob).value, 0.2) << "a knob's links read its base";
    EXPECT_NEAR(node(knob).offset, 0.8, 1e-6);

    second.invert = true;
    handBase(knob, 0.2);
    evaluate();
    EXPECT_NEAR(param(0, 1), 0.2, 1e-6);
    EXPECT_NEAR(node(knob).offset, 0.0, 1e-6);

    second.bypass = true;
    evaluate();
    EXPECT_NEAR(param(0, 1), 0.7, 1e-6);
    second.bypass = false;
    second.enabled = false;
    evaluate();
    EXPECT_NEAR(param(0, 1), 0.7, 1e-6) << "a disabled link adds nothing either";
}

TEST_F(GraphPass, EveryDestinationKindReceivesTheTotal)
{
    struct Case
    {
        std::int32_t kind;
        double (GraphPass::*reaperValue)() const;
        double expected; // a total of 0.75 as REAPER holds it
        bool volumeOrPan;
    };
    const Case cases[] = {
        {DestinationKind::trackVolume, &GraphPass::trackVolume, 4 * 0.75 * 0.75, true},
        {DestinationKind::trackPan, &GraphPass::trackPan, 0.5, true},
        {DestinationKind::sendVolume, &GraphPass::sendVolume, 4 * 0.75 * 0.75, true},
        {DestinationKind::sendPan, &GraphPass::sendPan, 0.5, true},
    };
    const int source = addSource(1.0);
    for (const auto& c : cases)
        addKnob(-1, c.kind, 0.25, c.kind, {{IDs::Sendidx, 0}});
    const int fxKnob = addKnob(0, 2, 0.25);
    for (int target = 1; target < graph.nodes.size(); ++target)
        link(source, target, 0.5);
    linkRanges();

    for (int target = 1; target < graph.nodes.size(); ++target)
        handBase(target, 0.25);
    evaluate();

    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        auto& knob = node((int)i + 1);
        EXPECT_NEAR((this->*cases[i].reaperValue)(), cases[i].expected, 1e-9)
            << "kind " << cases[i].kind;
        EXPECT_NEAR(knob.total, 0.75, 1e-9) << "kind " << cases[i].kind;
        EXPECT_TRUE(knob.wroteVolPan.take()) << "kind " << cases[i].kind;
    }
    EXPECT_NEAR(param(0, 2), 0.75, 1e-9);
    EXPECT_FALSE(node(fxKnob).wroteVolPan.take()) << "parameter writes leave the flag alone";
}

TEST_F(GraphPass, OnlyATotalThatMovesBeyondATenThousandthIsWritten)
{
    const int knob = addKnob(0, 1, 0.3);
    const int source = addSource(0.5);
    link(source, knob, 0.2);
    linkRanges();
    handBase(knob, 0.3);
    evaluate();
    ASSERT_NEAR(param(0, 1), 0.4, 1e-6);

    countWrites();
    struct Step
    {
        double source;
        int writes; // after this step, in all
    };
    const Step steps[] = {
        {0.5, 0},                // unchanged
        {0.5004, 0},             // the total moves by 0.00008
        {0.5004, 0}, {0.501, 1}, // by 0.0002
        {0.501, 1},              // and stays
        {0.5, 2},                // back
    };
    for (const auto& step : steps)
    {
        node(source).value = step.source;
        evaluate();
        EXPECT_EQ(parameterWrites.load(), step.writes) << "source " << step.source;
        // A total left unwritten does not shift the base read back next.
        EXPECT_NEAR(node(knob).value, 0.3, 1e-12) << "source " << step.source;
    }
    // A total left unwritten moves neither the base nor what REAPER holds.
    EXPECT_NEAR(param(0, 1), 0.4, 1e-6);
    EXPECT_NEAR(node(knob).lastBase.get(), 0.3, 1e-9);

    // A source creeping by less than the threshold a pass gets there once
    // its moves add up, and the base it adds to stays where it was handed.
    for (int pass = 1; pass <= 10; ++pass)
    {
        node(source).value = 0.5 + 0.0003 * pass; // the total moves by 0.00006
        evaluate();
    }
    EXPECT_EQ(parameterWrites.load(), 7);
    EXPECT_NEAR(param(0, 1), 0.4006, 0.0001);
    EXPECT_NEAR(node(knob).lastBase.get(), 0.3, 1e-9);
    EXPECT_FALSE(node(knob).externalValueSet.isRaised()) << "its own writes are no outside change";
}

// Links that push a total past either end of the range and back: REAPER gets
// the end itself, also when the last value written on the way stood within
// the threshold of it, nothing more while it stays there, and the total that
// leaves the end by less than the threshold (a parameter would stay a hair
// off where a restore writes it).
TEST_F(GraphPass, ATotalReachesAndLeavesEitherEndOfTheRange)
{
    const int source = addSource(0.29997);
    const int low = addKnob(0, 1, 0.3);
    const int high = addKnob(0, 2, 0.7);
    link(source, low, -1.0);
    link(source, high, 1.0);
    linkRanges();
    handBase(low, 0.3);
    handBase(high, 0.7);
    evaluate();
    ASSERT_NEAR(param(0, 1), 0.00003, 1e-9);
    ASSERT_NEAR(param(0, 2), 0.99997, 1e-9);

    countWrites();
    struct Step
    {
        double source;
        double low, high; // as REAPER holds them
        int writes;       // after this step, in all
    };
    const Step steps[] = {
        {0.6, 0.0, 1.0, 2}, // both totals 0.00003 past their end
        {0.8, 0.0, 1.0, 2}, // further past it
        {0.6, 0.0, 1.0, 2},
        {0.29997, 0.00003, 0.99997, 4}, // back off the ends by 0.00003
        {0.29996, 0.00003, 0.99997, 4}, // within the threshold again
    };
    for (const auto& step : steps)
    {
        node(source).value = step.source;
        evaluate();
        EXPECT_EQ(parameterWrites.load(), step.writes) << "source " << step.source;
        EXPECT_NEAR(param(0, 1), step.low, 1e-9) << "source " << step.source;
        EXPECT_NEAR(param(0, 2), step.high, 1e-9) << "source " << step.source;
    }
    EXPECT_NEAR(node(low).value, 0.3, 1e-6) << "its base is kept";
    EXPECT_NEAR(node(high).value, 0.7, 1e-6);
}

// A source that moves by less than the threshold in each block, linked to a
// macro (whose base nothing hands over again): the carrier follows it in
// steps of the threshold and the macro's own value stays. (Its base crept
// against the unwritten totals: the carrier stood still and the value was
// reported changed from outside, 0.485.)
TEST_F(GraphPass, ASlowSourceMovesALinkedMacrosCarrierAndLeavesItsValue)
{
    const int macro = addMacro(0, 0.5);
    const int source = addSource(0.0);
    link(source, macro, 1.0);
    linkRanges();
    handBase(macro, 0.5);
    evaluate();
    for (int i = 1; i <= 400; ++i)
    {
        node(source).value = 0.00005 * i;
        evaluate();
    }
    EXPECT_NEAR(param(0, 0), 0.52, 0.0001);
    EXPECT_NEAR(node(macro).value, 0.52, 1e-9) << "links read its total";
    EXPECT_FALSE(node(macro).externalValueSet.isRaised());
    EXPECT_NEAR(param(0, 0) - node(macro).offset, 0.5, 1e-9) << "its base";
}

// A parameter moved outside, however little, gives the knob the base it
// plays (the value less the links' offset), reported once; a wobble below the
// rounding of a read back is no move.
TEST_F(GraphPass, AnOutsideMoveHoweverSmallBecomesTheReportedBase)
{
    const int knob = addKnob(0, 1, 0.3);
    const int source = addSource(1.0);
    link(source, knob, 0.1);
    linkRanges();
    handBase(knob, 0.3);
    evaluate();
    ASSERT_NEAR(param(0, 1), 0.4, 1e-6);

    const struct
    {
        const char* what;
        double parameter;
        bool reported;
        double base;
    } moves[] = {
        {"a hair", 0.4003, true, 0.3003},
        {"rounding of the read back", 0.4003 + 5e-8, false, 0.3003},
        {"the user turns the parameter", 0.7, true, 0.6},
    };
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.what);
        setParam(0, 1, m.parameter);
        evaluate();
        ASSERT_EQ(node(knob).externalValueSet.take(), m.reported);
        if (m.reported)
        {
            EXPECT_NEAR(node(knob).externalValue, m.base, 1e-6)
                << "the base is the value less the offset";
        }
        EXPECT_NEAR(node(knob).value, m.base, 1e-6);
        EXPECT_NEAR(param(0, 1), m.parameter, 1e-6);

        evaluate();
        EXPECT_FALSE(node(knob).externalValueSet.isRaised()) << "reported once";
    }
}

// A parameter moved outside while its total stands at an end of the range
// (links push it past), or by less than the write threshold: the base under
// the value set is the one that adds up to it with the links' full sum, as a
// restore plays the stored base, and it stays there block after block with
// REAPER holding the value set. (Taken off the offset the clamp cut short,
// the base stood too high by the distance from the end, and with the total
// left unwritten at the end it crept down by as much every block.)
TEST_F(GraphPass, AnOutsideMoveOffAClampedEndGivesTheBaseUnderIt)
{
    const struct
    {
        const char* what;
        double base, depth; // the source stands at 1
        double parameter;   // set outside
        double expectedBase;
    } cases[] = {
        {"links push past the top", 0.8, 0.9, 0.9992, 0.0992},
        {"links push past the bottom", 0.2, -0.9, 0.0008, 0.9008},
        {"a hair past the top", 0.8, 0.20005, 0.9999, 0.79985},
        {"within the write threshold, no end", 0.3, 0.1, 0.40005, 0.30005},
    };
    const int source = addSource(1.0);
    std::vector<int> knobs;
    for (int i = 0; i < (int)std::size(cases); ++i)
    {
        knobs.push_back(addKnob(0, i, cases[i].base));
        link(source, knobs.back(), cases[i].depth);
        handBase(knobs.back(), cases[i].base);
    }
    linkRanges();
    evaluate();

    for (int i = 0; i < (int)std::size(cases); ++i)
        setParam(0, i, cases[i].parameter);
    // (REAPER holds a parameter in single precision: the figures hold to
    // its rounding.)
    for (int block = 0; block < 20; ++block)
        evaluate();
    for (int i = 0; i < (int)std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto& knob = node(knobs[(size_t)i]);
        ASSERT_TRUE(knob.externalValueSet.take());
        EXPECT_NEAR(knob.externalValue, c.expectedBase, 1e-6) << "reported";
        EXPECT_NEAR(knob.lastBase.get(), c.expectedBase, 1e-6) << "played";
        EXPECT_NEAR(param(0, i), c.parameter, 1e-6) << "REAPER keeps what was set";
        // A restore's node, new, plays the stored base: the same total.
        knob.lastWritten = ModulationNode::notYet;
        knob.lastBase = ModulationNode::notYet;
        knob.offset = 0.0;
        handBase(knobs[(size_t)i], knob.externalValue);
    }
    evaluate();
    for (int i = 0; i < (int)std::size(cases); ++i)
        EXPECT_NEAR(param(0, i), cases[i].parameter, 1e-6)
            << cases[i].what << ": the stored base plays it";
}

// A knob whose links held it 0.00007 over its base, under the write
// threshold: the last link going (cut, its source deleted: the rebuild hands
// the base over, or nothing is handed) or turned down by the user writes what
// the knob plays now however small the step, once.
TEST_F(GraphPass, ALinkEditUnderTheThresholdStillReachesTheParameter)
{
    struct Case
    {
        const char* what;
        bool linkGoes;
        bool baseHanded;
        double depth; // of the link that stays
        double parameter;
    };
    const Case cases[] = {
        {"the last link gone, the base handed", true, true, 0.0, 0.3},
        {"the last link gone, nothing handed", true, false, 0.0, 0.3},
        {"the depth turned down", false, false, 0.0003, 0.3 + 0.00035 * 0.0003},
    };
    countWrites();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        graph.links.clear();
        graph.nodes.clear();
        const int knob = addKnob(0, 1, 0.3);
        const int source = addSource(0.00035);
        auto& held = link(source, knob, 0.2);
        linkRanges();
        handBase(knob, 0.3);
        evaluate();
        ASSERT_NEAR(param(0, 1), 0.30007, 1e-9);

        if (c.linkGoes)
        {
            graph.links.clear();
            linkRanges();
        }
        else
        {
            // As the timer side copies an edited entry's settings.
            EXPECT_FALSE(held.readSettings(treeWith("Param1", {{IDs::ModDepth, 0.2}})));
            ASSERT_TRUE(held.readSettings(treeWith("Param1", {{IDs::ModDepth, c.depth}})));
            node(knob).linksEdited.raise();
        }
        if (c.baseHanded)
            handBase(knob, 0.3);
        parameterWrites = 0;
        for (int block = 0; block < 3; ++block)
            evaluate();
        EXPECT_NEAR(param(0, 1), c.parameter, 1e-9);
        EXPECT_EQ(parameterWrites.load(), 1);
        EXPECT_FALSE(node(knob).externalValueSet.isRaised());
    }
}

TEST_F(GraphPass, AHandedBaseWinsOnceAndIsNoOutsideChange)
{
    const int knob = addKnob(0, 1, 0.3);
    const int source = addSource(1.0);
    link(source, knob, 0.1);
    linkRanges();

    setParam(0, 1, 0.9);
    handBase(knob, 0.3);
    evaluate();
    EXPECT_FALSE(node(knob).pendingBaseSet.isRaised());
    EXPECT_NEAR(param(0, 1), 0.4, 1e-6);
    EXPECT_FALSE(node(knob).externalValueSet.isRaised());

    node(knob).pendingBase = 0.8; // stored without its flag: not handed over
    evaluate();
    EXPECT_NEAR(param(0, 1), 0.4, 1e-6);
    EXPECT_FALSE(node(knob).externalValueSet.isRaised());
}

TEST_F(GraphPass, AMacroWithLinksCarriesBasePlusLinksAndPassesItsTotalOn)
{
    const int macro = addMacro(0, 0.5);
    const int source = addSource(1.0);
    const int knob = addKnob(1, 0, 0.1);
    link(source, macro, 0.25);
    link(macro, knob, 0.2);
    linkRanges();

    handBase(macro, 0.5);
    handBase(knob, 0.1);
    evaluate();
    EXPECT_NEAR(param(0, 0), 0.75, 1e-6) << "the carrier's value slider";
    EXPECT_NEAR(node(macro).value, 0.75, 1e-6);
    EXPECT_NEAR(param(1, 0), 0.1 + 0.75 * 0.2, 1e-6);
}

TEST_F(GraphPass, ASourceLaterInTheOrderContributesItsValueOfThePreviousBlock)
{
    const int knob = addKnob(0, 1, 0.2);
    const int lfo = addSource(0.0);
    link(lfo, knob, 0.5);
    linkRanges();
    ModulatorState* state = engine.registerState("lfo-1");
    node(lfo).modulatorState = state;
    state->output = 1.0;

    handBase(knob, 0.2);
    evaluate();
    EXPECT_NEAR(param(0, 1), 0.2, 1e-6);
    EXPECT_DOUBLE_EQ(node(lfo).value, 1.0);

    evaluate();
    EXPECT_NEAR(param(0, 1), 0.7, 1e-6);
}

TEST_F(GraphPass, ALearnedMacroReportsItsCarriersMidiInputAndSliderMoves)
{
    const int macro = addMacro(0, 0.3);
    setParam(0, 0, 0.3);
    setParam(0, 3, 0.2);
    evaluate();
    EXPECT_FALSE(node(macro).midiValueSet.isRaised()) << "only a learned macro reads its input";
    EXPECT_TRUE(node(macro).externalValueSet.take()) << "every unlinked macro reports its slider";

    node(macro).midiLearned = true;
    evaluate();
    ASSERT_TRUE(node(macro).midiValueSet.take());
    EXPECT_DOUBLE_EQ(node(macro).midiValue, 0.2);

    struct Step
    {
        double midi;
        double slider;
        bool midiReported;
        bool sliderReported;
    };
    const Step steps[] = {
        {0.2008, 0.3, false, false}, // the input below its threshold, the slider still
        {0.21, 0.3, true, false},
        {0.21, 0.3004, false, true},         // the slider's hair is the macro's value
        {0.21, 0.3004 + 5e-8, false, false}, // rounding of a read back
        {0.21, 0.5, false, true},
    };
    for (const auto& step : steps)
    {
        setParam(0, 3, step.midi);
        setParam(0, 0, step.slider);
        evaluate();
        EXPECT_EQ(node(macro).midiValueSet.take(), step.midiReported) << "midi " << step.midi;
        EXPECT_EQ(node(macro).externalValueSet.take(), step.sliderReported)
            << "slider " << step.slider;
    }
    EXPECT_DOUBLE_EQ(node(macro).midiValue, 0.21);
    EXPECT_DOUBLE_EQ(node(macro).externalValue, 0.5);
}

TEST_F(GraphPass, AnUnlinkedMacroFollowsItsSliderAndDropsAHandedBase)
{
    const int macro = addMacro(0, 0.9);
    setParam(0, 0, 0.35);
    handBase(macro, 0.9);
    evaluate();
    EXPECT_FALSE(node(macro).pendingBaseSet.isRaised());
    EXPECT_DOUBLE_EQ(node(macro).value, 0.35);
    EXPECT_DOUBLE_EQ(param(0, 0), 0.35);
    EXPECT_DOUBLE_EQ(node(macro).lastWritten, 0.35);
}

TEST_F(GraphPass, NodesSwitchedOffOrWithoutTrackAreLeftAlone)
{
    const int source = addSource(1.0);
    const int off = addKnob(0, 1, 0.2);
    const int lost = addKnob(0, 2, 0.2, DestinationKind::fxParameter, {{IDs::Track, 8}});
    link(source, off, 0.5);
    link(source, lost, 0.5);
    linkRanges();
    node(off).active = false;
    setParam(0, 1, 0.1);
    setParam(0, 2, 0.1);
    handBase(off, 0.2);
    handBase(lost, 0.2);

    evaluate();
    EXPECT_DOUBLE_EQ(param(0, 1), 0.1);
    EXPECT_DOUBLE_EQ(param(0, 2), 0.1);
    EXPECT_TRUE(node(lost).pendingBaseSet.isRaised()) << "kept for a block that finds the track";
    EXPECT_DOUBLE_EQ(node(lost).total, 0.0);
}

// The effect behind a knob was replaced before anything was written to it:
// nothing of the destination is known. The pass must neither write the
// newcomer nor report a made-up base (which the timer side would store as
// the knob's base value), and must keep no offset for a write that did not
// land.
TEST_F(GraphPass, AnEffectReplacedBeforeTheFirstWriteIsNeitherWrittenNorReported)
{
    const int knob = addKnob(1, 0, 0.3);
    const int source = addSource(1.0);
    link(source, knob, 0.2);
    linkRanges();
    ASSERT_TRUE(ReaperApi::TrackFX_Delete(synth, 1));
    ASSERT_EQ(ReaperApi::TrackFX_AddByName(synth, "VST3: SimGain", false, -1), 1);
    setParam(1, 0, 0.9);

    evaluate();
    EXPECT_FALSE(node(knob).externalValueSet.isRaised());

    handBase(knob, 0.3);
    evaluate();
    EXPECT_DOUBLE_EQ(param(1, 0), 0.9);
    EXPECT_FALSE(node(knob).externalValueSet.isRaised());
    EXPECT_DOUBLE_EQ(node(knob).offset, 0.0);
    EXPECT_DOUBLE_EQ(node(knob).lastWritten, ModulationNode::notYet);
}

// Moved after a write: the pass keeps working from what it wrote last and
// touches nothing until the indices are found again.
TEST_F(GraphPass, AnEffectMovedAfterAWriteKeepsItsLastValueAndIsNotWritten)
{
    const int knob = addKnob(1, 0, 0.3);
    const int source = addSource(1.0);
    link(source, knob, 0.2);
    linkRanges();
    handBase(knob, 0.3);
    evaluate();
    ASSERT_NEAR(param(1, 0), 0.5, 1e-6);

    ASSERT_TRUE(ReaperApi::TrackFX_Delete(synth, 0)); // the gain effect moves to index 0
    node(source).value = 0.0;
    evaluate();
    EXPECT_NEAR(param(0, 0), 0.5, 1e-6);
    EXPECT_FALSE(node(knob).externalValueSet.isRaised());
    EXPECT_NEAR(node(knob).value, 0.3, 1e-6);
}

// A base handed while the effect behind the knob's index is not its own
// (REAPER's tracks shift under an undo until the rebuild finds the effect
// again) misses the parameter: once the effect is found again, the total
// that base gives is written however little it differs from the last one
// written, with the base handed again or not; a total equal to that one
// writes nothing.
TEST_F(GraphPass, ABaseThatMissedItsEffectIsWrittenOnceTheEffectIsFoundAgain)
{
    const struct
    {
        double handedWhileAway;
        bool handedAgain;
        int writesAfter; // once found again
    } cases[] = {
        {0.93, false, 1},   // a ten-thousandth back, as an undo gives it
        {0.93, true, 1},    // the timer side hands it on every tick
        {0.95, false, 1},   // beyond the threshold
        {0.9301, false, 0}, // the value written last: nothing to write
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.handedWhileAway << (c.handedAgain ? " again" : ""));
        graph.nodes.clear();
        const int knob = addKnob(1, 0, 0.5);
        handBase(knob, 0.9301);
        evaluate();
        ASSERT_FLOAT_EQ(param(1, 0), 0.9301f);

        node(knob).destination.fxIndex = 0; // the filter stands at its index
        const double filter = param(0, 0);
        handBase(knob, c.handedWhileAway);
        evaluate();
        evaluate();
        EXPECT_FLOAT_EQ(param(1, 0), 0.9301f);
        EXPECT_EQ(param(0, 0), filter) << "the effect at its index is not written";

        node(knob).destination.fxIndex = 1; // found again
        countWrites();
        if (c.handedAgain)
            handBase(knob, c.handedWhileAway);
        evaluate();
        evaluate();
        EXPECT_FLOAT_EQ(param(1, 0), (float)c.handedWhileAway);
        EXPECT_EQ(parameterWrites.load(), c.writesAfter);
        EXPECT_FALSE(node(knob).externalValueSet.isRaised()) << "its own base is no outside change";
        reaper_api::entries[reaper_api::index::TrackFX_SetParamNormalized].store(
            forwardedSetter.exchange(nullptr));
    }
}

// A learned macro's slider carries its base plus what its links add. Only
// a move of the base is an outside change: reporting the modulated slider
// would have the timer side store the modulation as the macro's value.
TEST_F(GraphPass, ALearnedMacroWithLinksDoesNotReportItsOwnModulation)
{
    const int source = addSource(1.0);
    const int macro = addMacro(0, 0.4);
    link(source, macro, 0.3);
    linkRanges();
    node(macro).midiLearned = true;
    setParam(0, 0, 0.4);
    handBase(macro, 0.4);
    evaluate();
    ASSERT_NEAR(param(0, 0), 0.7, 1e-6);
    node(macro).externalValueSet.clear();

    for (int block = 0; block < 4; ++block)
    {
        if (block == 2)
            handBase(macro, 0.4);
        evaluate();
        EXPECT_FALSE(node(macro).externalValueSet.isRaised()) << "block " << block;
    }

    setParam(0, 0, 0.9); // the user moves the slider: the base is now 0.6
    evaluate();
    ASSERT_TRUE(node(macro).externalValueSet.take());
    EXPECT_NEAR(node(macro).externalValue, 0.6, 1e-6);
}
