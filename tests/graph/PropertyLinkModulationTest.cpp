// Links onto LFO and envelope settings: how the source is shaped, what each
// property does with the modulated value, and how bypassing or removing a
// link gives the property its own value back.

#include "TimerModulationFixture.h"

#include "modulation/modulators/ModulatorProps.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
enum class Release
{
    bypass,
    removal
};

const char* nameOf(Release how)
{
    return how == Release::bypass ? "bypass" : "removal";
}

double hz(double v)
{
    return 15.0 * std::pow(v, 4.0);
}
} // namespace

class PropertyLinks : public TimerModulation
{
protected:
    // A macro at 1.0 linked onto `prop` of `target` with `depth`, so the
    // link adds the depth (as a 32-bit float) to the property.
    juce::ValueTree linkOnto(const juce::ValueTree& target, const juce::Identifier& prop,
                             double depth)
    {
        source = addMacro(9, 1.0);
        auto entry = addEntry(source, target, depth);
        entry.setProperty(IDs::destProp, prop.toString(), nullptr);
        return entry;
    }

    // Bypass: the next tick takes the modulation out. Removal: the tick's
    // rebuild drops the link and does.
    void release(juce::ValueTree entry, Release how)
    {
        if (how == Release::bypass)
            entry.setProperty(IDs::Bypass, true, nullptr);
        else
        {
            source.removeChild(entry, nullptr);
            graph.needsRebuild = true;
        }
        tick();
    }

    juce::ValueTree addSyncedLfo(const juce::String& division)
    {
        auto lfo = addLfo(1);
        auto props = lfo.getChildWithName(IDs::Props);
        props.setProperty(IDs::mode, "Sync", nullptr);
        props.setProperty(IDs::rate, division, nullptr);
        return lfo;
    }

    juce::ValueTree source;
};

// A source at 0.75 with depth 0.4: unipolar 0.3, bipolar 0.1, either
// negated by "Direction"; skew bends the source before the depth.
TEST_F(PropertyLinks, TheSourceIsShapedAsForAParameterLink)
{
    struct Shape
    {
        double skew;
        bool bipolar;
        bool direction;
        double offset;
    };
    const Shape shapes[] = {
        {0.5, false, false, 0.3},
        {0.5, true, false, 0.1},
        {0.5, false, true, -0.3},
        {0.5, true, true, -0.1},
        {0.0, false, false, 0.4 * std::pow(0.75, 4.0)},
        {1.0, false, false, 0.4 * std::pow(0.75, 0.25)},
    };

    auto lfoSource = addLfo(1);
    lfoSource.getChildWithName(IDs::Props).setProperty(IDs::lfoPosition, 0.75, nullptr);
    auto target = addLfo(2);
    target.getChildWithName(IDs::Props).setProperty(IDs::morphValue, 0.5, nullptr);
    auto entry = addEntry(lfoSource, target, 0.4);
    entry.setProperty(IDs::destProp, "morphValue", nullptr);

    for (const auto& s : shapes)
    {
        SCOPED_TRACE("skew " + juce::String(s.skew) + (s.bipolar ? " bipolar" : "") +
                     (s.direction ? " inverted" : ""));
        entry.setProperty(IDs::Skew, s.skew, nullptr);
        entry.setProperty(IDs::Bipolar, s.bipolar, nullptr);
        entry.setProperty(IDs::Direction, s.direction, nullptr);
        tick();
        const auto pushes = propPushesFor(target);
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes[0].prop, "morphValue");
        EXPECT_NEAR(pushes[0].value, 0.5 + s.offset, 1e-6);
    }
}

TEST_F(PropertyLinks, AFreeRateIsModulatedInTheRunningLfoAndGivenBack)
{
    for (const auto how : {Release::bypass, Release::removal})
    {
        SCOPED_TRACE(nameOf(how));
        auto lfo = addLfo(1); // free, "freeRate" 0.5
        auto entry = linkOnto(lfo, IDs::freeRate, 0.3);
        tick();
        auto* state = stateOf(lfo);
        ASSERT_NE(state, nullptr);
        EXPECT_NEAR(state->rateHz, 6.144, 1e-5);
        ASSERT_EQ(propPushesFor(lfo).size(), 1u);
        EXPECT_EQ(propPushesFor(lfo)[0].prop, "freeRate");
        EXPECT_NEAR(propPushesFor(lfo)[0].value, 0.8, 1e-6);
        EXPECT_DOUBLE_EQ((double)lfo.getChildWithName(IDs::Props)[IDs::freeRate], 0.5);

        tick();
        EXPECT_TRUE(propPushesFor(lfo).empty()) << "nothing moved";

        release(entry, how);
        EXPECT_DOUBLE_EQ(state->rateHz, hz(0.5));
        ASSERT_EQ(propPushesFor(lfo).size(), 1u);
        EXPECT_EQ(propPushesFor(lfo)[0].prop, "freeRate");
        EXPECT_DOUBLE_EQ(propPushesFor(lfo)[0].value, 0.5);

        if (how == Release::bypass)
        {
            entry.setProperty(IDs::Bypass, false, nullptr);
            tick();
            EXPECT_NEAR(state->rateHz, 6.144, 1e-5) << "applied again at once";
        }
        removeNode(source);
        removeNode(lfo);
        ASSERT_TRUE(rebuild());
    }
}

// The link picks a division in the row of the LFO's own; releasing it puts
// the LFO back on its own division, not only its free rate.
TEST_F(PropertyLinks, ASyncedRatePicksADivisionAndGetsItsOwnBack)
{
    struct Division
    {
        const char* own;
        const char* modulated; // own column / 9 + 0.3, in the same row
    };
    for (const auto& d : {Division{"1/4", "1/32"}, Division{"Bar T", "1/8T"}})
    {
        for (const auto how : {Release::bypass, Release::removal})
        {
            SCOPED_TRACE(juce::String(d.own) + " " + nameOf(how));
            auto lfo = addSyncedLfo(d.own);
            auto entry = linkOnto(lfo, IDs::freeRate, 0.3);
            tick();
            auto* state = stateOf(lfo);
            ASSERT_NE(state, nullptr);
            ASSERT_TRUE(state->synced.get());
            EXPECT_NEAR(state->barsPerCycle, 1.0 / SyncRateTable.at(d.modulated), 1e-9);
            ASSERT_EQ(propPushesFor(lfo).size(), 1u);
            EXPECT_EQ(propPushesFor(lfo)[0].prop, "rate");
            EXPECT_TRUE(propPushesFor(lfo)[0].isText);
            EXPECT_EQ(propPushesFor(lfo)[0].text, d.modulated);
            EXPECT_EQ(lfo.getChildWithName(IDs::Props)[IDs::rate].toString(), d.own);

            release(entry, how);
            EXPECT_NEAR(state->barsPerCycle, 1.0 / SyncRateTable.at(d.own), 1e-9);
            EXPECT_DOUBLE_EQ(state->rateHz, hz(0.5));
            const auto pushes = propPushesFor(lfo);
            ASSERT_EQ(pushes.size(), 2u);
            EXPECT_EQ(pushes[0].prop, "freeRate");
            EXPECT_EQ(pushes[1].prop, "rate");
            EXPECT_EQ(pushes[1].text, d.own);

            removeNode(source);
            removeNode(lfo);
            ASSERT_TRUE(rebuild());
        }
    }
}

// An envelope is made without a "freeRate" (nor a "mode": it is synced);
// its modulator runs at the free rate 0.5 then, and a rate link starts from
// and gives back that rate, not 0 Hz.
TEST_F(PropertyLinks, ARateMissingFromTheTreeIsTheModulatorsOwn)
{
    for (const bool synced : {false, true})
    {
        for (const auto how : {Release::bypass, Release::removal})
        {
            SCOPED_TRACE(juce::String(synced ? "synced " : "free ") + nameOf(how));
            auto env = addLfo(1, true);
            auto props = env.getChildWithName(IDs::Props);
            props.removeProperty(IDs::freeRate, nullptr);
            if (synced)
                props.removeProperty(IDs::mode, nullptr);
            auto entry = linkOnto(env, IDs::freeRate, 0.3);
            tick();
            auto* state = stateOf(env);
            ASSERT_NE(state, nullptr);
            ASSERT_EQ(state->synced.get(), synced);
            if (!synced)
            {
                EXPECT_NEAR(state->rateHz, 6.144, 1e-5);
            }

            release(entry, how);
            EXPECT_DOUBLE_EQ(state->rateHz, hz(0.5));
            const auto pushes = propPushesFor(env);
            ASSERT_FALSE(pushes.empty());
            EXPECT_EQ(pushes[0].prop, "freeRate");
            EXPECT_DOUBLE_EQ(pushes[0].value, 0.5);
            EXPECT_FALSE(props.hasProperty(IDs::freeRate));

            removeNode(source);
            removeNode(env);
            ASSERT_TRUE(rebuild());
        }
    }
}

// The link modulates the speed the LFO follows. Switched between free and
// synced, the speed it no longer follows is the tree's again, as a restore
// has it, even when the modulated value is the same in both modes (free rate
// 5/9 and "1/4", column 5, both give 5/9 + 0.3).
TEST_F(PropertyLinks, AModeChangeMovesTheRateLinkToTheSpeedFollowed)
{
    const double own = 5.0 / 9.0;
    auto lfo = addLfo(1);
    auto props = lfo.getChildWithName(IDs::Props);
    props.setProperty(IDs::freeRate, own, nullptr);
    props.setProperty(IDs::rate, "1/4", nullptr);
    linkOnto(lfo, IDs::freeRate, 0.3);
    tick();
    auto* state = stateOf(lfo);
    ASSERT_NE(state, nullptr);
    const double modulatedHz = hz(own + (double)0.3f);
    EXPECT_NEAR(state->rateHz, modulatedHz, 1e-6);

    struct Switch
    {
        const char* mode;
        double rateHz;
        const char* division;
    };
    for (const auto& s : {Switch{"Sync", hz(own), "1/32"}, Switch{"Free", modulatedHz, "1/4"},
                          Switch{"Sync", hz(own), "1/32"}})
    {
        SCOPED_TRACE(s.mode);
        props.setProperty(IDs::mode, s.mode, nullptr);
        modulatorOf(lfo)->setModeText(s.mode);
        tick();
        EXPECT_NEAR(state->rateHz, s.rateHz, 1e-6);
        EXPECT_NEAR(state->barsPerCycle, 1.0 / SyncRateTable.at(s.division), 1e-9);
    }
}

TEST_F(PropertyLinks, MorphIsModulatedInThePageOnlyAndGivenBack)
{
    for (const auto how : {Release::bypass, Release::removal})
    {
        SCOPED_TRACE(nameOf(how));
        auto lfo = addLfo(1);
        lfo.getChildWithName(IDs::Props).setProperty(IDs::morphValue, 0.25, nullptr);
        auto entry = linkOnto(lfo, IDs::morphValue, 0.5);
        tick();
        ASSERT_EQ(propPushesFor(lfo).size(), 1u);
        EXPECT_DOUBLE_EQ(propPushesFor(lfo)[0].value, 0.75);
        EXPECT_DOUBLE_EQ((double)lfo.getChildWithName(IDs::Props)[IDs::morphValue], 0.25);

        release(entry, how);
        ASSERT_EQ(propPushesFor(lfo).size(), 1u);
        EXPECT_EQ(propPushesFor(lfo)[0].prop, "morphValue");
        EXPECT_DOUBLE_EQ(propPushesFor(lfo)[0].value, 0.25);

        removeNode(source);
        removeNode(lfo);
        ASSERT_TRUE(rebuild());
    }
}

// Each stage holds the modulated value in the tree and in the running
// envelope; the next tick finds its own value under it, and releasing the
// link gives both their own value back.
TEST_F(PropertyLinks, EachEnvelopeStageIsModulatedAndGivenBack)
{
    const juce::Identifier stages[] = {IDs::envDelay, IDs::envAttack,  IDs::envHold,
                                       IDs::envDecay, IDs::envSustain, IDs::envRelease};
    for (int stage = 0; stage < 6; ++stage)
    {
        for (const auto how : {Release::bypass, Release::removal})
        {
            const auto& prop = stages[stage];
            SCOPED_TRACE(prop.toString() + " " + nameOf(how));
            const double own = defaultEnvelopeStages[(size_t)stage];
            const double modulated = (double)(float)(own + 0.25);
            auto env = addLfo(1, true);
            env.getChildWithName(IDs::Props).setProperty(prop, own, nullptr);
            auto entry = linkOnto(env, prop, 0.25);
            tick();
            auto props = env.getChildWithName(IDs::Props);
            ASSERT_EQ(graph.envStageUpdates.size(), 1u);
            EXPECT_EQ(graph.envStageUpdates[0].nodeId, idOf(env));
            EXPECT_EQ(graph.envStageUpdates[0].stage, stage);
            EXPECT_FLOAT_EQ(graph.envStageUpdates[0].value, (float)modulated);
            EXPECT_DOUBLE_EQ((double)props[prop], modulated);
            EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[(size_t)stage], (float)modulated);

            tick();
            EXPECT_TRUE(graph.envStageUpdates.empty()) << "the same offset on its own value";
            EXPECT_DOUBLE_EQ((double)props[prop], modulated);

            release(entry, how);
            EXPECT_NEAR((double)props[prop], own, 1e-7);
            EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[(size_t)stage], (float)own)
                << "the running envelope has its own stage back";

            removeNode(source);
            removeNode(env);
            ASSERT_TRUE(rebuild());
        }
    }
}

// At the end of the range only part of the link's offset fits into the
// stage; the part that did is what comes out again, so the user's value
// stays where it was however long the modulation lasts.
TEST_F(PropertyLinks, AClampedStageKeepsItsOwnValue)
{
    auto env = addLfo(1, true);
    ASSERT_TRUE(rebuild());
    modulatorOf(env)->setEnvelopeStage(4, 0.9f); // the user's sustain
    const double own = (double)0.9f;
    auto entry = linkOnto(env, IDs::envSustain, 0.3);
    auto props = env.getChildWithName(IDs::Props);

    for (int i = 0; i < 5; ++i)
    {
        tick();
        EXPECT_DOUBLE_EQ((double)props[IDs::envSustain], 1.0) << "tick " << i;
    }
    entry.setProperty(IDs::ModDepth, 0.05, nullptr);
    tick();
    EXPECT_NEAR((double)props[IDs::envSustain], own + 0.05, 1e-6);

    release(entry, Release::bypass);
    EXPECT_NEAR((double)props[IDs::envSustain], own, 1e-7);
}

// A depth that creeps by less than the change threshold per tick is not
// applied tick by tick; the stage's own value must not creep with it.
TEST_F(PropertyLinks, AnOffsetTooSmallToApplyLeavesTheStageValueAlone)
{
    auto env = addLfo(1, true);
    const double own = defaultEnvelopeStages[1];
    env.getChildWithName(IDs::Props).setProperty(IDs::envAttack, own, nullptr);
    auto entry = linkOnto(env, IDs::envAttack, 0.2);
    auto props = env.getChildWithName(IDs::Props);

    for (int i = 0; i <= 30; ++i)
    {
        entry.setProperty(IDs::ModDepth, 0.2 + 0.0004 * i, nullptr);
        tick();
        EXPECT_NEAR((double)props[IDs::envAttack], own + 0.2 + 0.0004 * i, 0.0011) << i;
    }
    release(entry, Release::bypass);
    EXPECT_NEAR((double)props[IDs::envAttack], own, 1e-6);
}

// The last link onto a free rate removed while it holds an offset under the
// release threshold (its depth turned down to 0.00005): the offset goes out
// all the same, and the running LFO and the page have the user's rate.
TEST_F(PropertyLinks, TheLastRateLinkRemovedTakesOutAnOffsetUnderTheThreshold)
{
    auto lfo = addLfo(1); // free, "freeRate" 0.5
    auto entry = linkOnto(lfo, IDs::freeRate, 0.3);
    tick();
    entry.setProperty(IDs::ModDepth, 0.00005, nullptr);
    tick();
    ASSERT_GT(stateOf(lfo)->rateHz, hz(0.5));

    release(entry, Release::removal);
    EXPECT_DOUBLE_EQ(stateOf(lfo)->rateHz, hz(0.5));
    ASSERT_EQ(propPushesFor(lfo).size(), 1u);
    EXPECT_DOUBLE_EQ(propPushesFor(lfo)[0].value, 0.5);
}

// Two links onto one stage each put their own offset in. The rebuild that
// drops one (an undo of it) takes out that one's offset only; it took the
// dropped link for the one kept, both aiming at the same stage, and left the
// stage modulated.
TEST_F(PropertyLinks, TwoLinksOntoOneStageEachGiveBackTheirOwnOffset)
{
    auto env = addLfo(1, true);
    const double own = defaultEnvelopeStages[3];
    auto props = env.getChildWithName(IDs::Props);
    props.setProperty(IDs::envDecay, own, nullptr);
    auto first = linkOnto(env, IDs::envDecay, 0.2);
    const auto firstSource = source;
    auto secondSource = addMacro(8, 1.0);
    auto second = addEntry(secondSource, env, 0.1);
    second.setProperty(IDs::destProp, IDs::envDecay.toString(), nullptr);
    tick();
    tick();
    ASSERT_NEAR((double)props[IDs::envDecay], own + 0.3, 1e-6);

    source = secondSource;
    release(second, Release::removal);
    tick();
    EXPECT_NEAR((double)props[IDs::envDecay], own + 0.2, 1e-6);
    EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[3], (float)props[IDs::envDecay]);

    source = firstSource;
    release(first, Release::removal);
    EXPECT_NEAR((double)props[IDs::envDecay], own, 1e-6);
}

// Links onto one stage or one rate add up over the user's value they share:
// a depth change of one moves the sum, and at an end of the range the
// property stays there. Each link took only its own offset out of the stage,
// so its base held the other's: one pushed the stage to 0, the other then
// took 0 for its base and put its offset back in, and what the stage held
// hung on which link came last.
TEST_F(PropertyLinks, LinksOntoOnePropertyAddUpOverTheUsersValue)
{
    auto env = addLfo(1, true);
    auto lfo = addLfo(2); // free, "freeRate" 0.5
    const double own = defaultEnvelopeStages[3];
    auto props = env.getChildWithName(IDs::Props);
    props.setProperty(IDs::envDecay, own, nullptr);
    std::vector<juce::ValueTree> stageLinks, rateLinks;
    for (const auto& [index, depth] : {std::pair{8, 0.1}, std::pair{9, 0.2}})
    {
        const auto macro = addMacro(index, 1.0);
        stageLinks.push_back(addEntry(macro, env, depth));
        stageLinks.back().setProperty(IDs::destProp, IDs::envDecay.toString(), nullptr);
        rateLinks.push_back(addEntry(macro, lfo, depth));
        rateLinks.back().setProperty(IDs::destProp, IDs::freeRate.toString(), nullptr);
    }
    const auto settle = [this]
    {
        tick();
        tick();
    };
    settle();
    auto* state = stateOf(lfo);
    ASSERT_NE(state, nullptr);
    EXPECT_NEAR((double)props[IDs::envDecay], own + 0.3, 1e-6);
    EXPECT_NEAR(state->rateHz, hz(0.8), 1e-4);

    struct Case
    {
        double secondDepth, stage, rate;
    };
    for (const auto& c :
         {Case{-0.9, 0.0, 0.0}, Case{0.4, own + 0.5, 0.1 + 0.4 + 0.5}, Case{0.2, own + 0.3, 0.8}})
    {
        SCOPED_TRACE(c.secondDepth);
        stageLinks[1].setProperty(IDs::ModDepth, c.secondDepth, nullptr);
        rateLinks[1].setProperty(IDs::ModDepth, c.secondDepth, nullptr);
        settle();
        EXPECT_NEAR((double)props[IDs::envDecay], c.stage, 1e-6);
        EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[3], (float)props[IDs::envDecay]);
        EXPECT_NEAR(state->rateHz, hz(c.rate), 1e-4);
    }
}

// Two links onto one rate, morph or stage of 0.82, one pushing it 0.5 past
// the top and one pulling it back: it holds the user's value plus both
// offsets clamped once (at the top still, or within the range), whichever
// link was made first and whichever source comes first in the graph, when
// the links are built anew from the tree (a reopen), and with one bypassed
// the other's offset in full. Each link onto a rate or morph kept only the
// share the clamp let in: pulled back by 0.1, the rate stayed at 0.9 or went
// to 1.0 as the links came.
TEST_F(PropertyLinks, LinksPastAnEndAddUpClampedOnceWhicheverCameFirst)
{
    constexpr int pullingIndex = 0, pushingIndex = 1;
    for (const double pull : {0.1, 0.4})
        for (const auto& prop : {IDs::freeRate, IDs::morphValue, IDs::envAttack})
            for (const int sourceFirst : {pullingIndex, pushingIndex})
                for (const int madeFirst : {pullingIndex, pushingIndex})
                {
                    const double both = std::min(1.0, 0.82 + 0.5 - pull);
                    SCOPED_TRACE(
                        prop.toString() + " pulled by " + juce::String(pull) + ", sources " +
                        (sourceFirst == pushingIndex ? "pushing" : "pulling") + " first, made " +
                        (madeFirst == pushingIndex ? "pushing" : "pulling") + " first");
                    const bool stage = envelopeStageOf(prop) >= 0;
                    auto target = addLfo(1, stage);
                    auto props = target.getChildWithName(IDs::Props);
                    props.setProperty(prop, 0.82, nullptr);
                    double morphShown = 0.82;
                    const auto settle = [&]
                    {
                        for (int i = 0; i < 2; ++i)
                        {
                            tick();
                            for (const auto& push : propPushesFor(target))
                                if (push.prop == IDs::morphValue.toString())
                                    morphShown = push.value;
                        }
                    };
                    const auto expectHeld = [&](double expected)
                    {
                        if (prop == IDs::freeRate)
                            EXPECT_NEAR(stateOf(target)->rateHz, hz(expected), 1e-4);
                        else if (prop == IDs::morphValue)
                            EXPECT_NEAR(morphShown, expected, 1e-6);
                        else
                        {
                            EXPECT_NEAR((double)props[prop], expected, 1e-6);
                            EXPECT_FLOAT_EQ(modulatorOf(target)->getEnvelopeStages()[1],
                                            (float)(double)props[prop]);
                        }
                    };
                    std::array<juce::ValueTree, 2> sources, entries;
                    sources[(size_t)sourceFirst] = addMacro(8, 1.0);
                    sources[(size_t)(1 - sourceFirst)] = addMacro(9, 1.0);
                    for (const int index : {madeFirst, 1 - madeFirst})
                    {
                        auto& entry = entries[(size_t)index];
                        entry = addEntry(sources[(size_t)index], target,
                                         index == pushingIndex ? 0.5 : pull);
                        entry.setProperty(IDs::Direction, index == pullingIndex, nullptr);
                        entry.setProperty(IDs::destProp, prop.toString(), nullptr);
                        settle();
                    }
                    expectHeld(both);

                    graph.propertyLinks.clear();
                    graph.needsRebuild = true;
                    settle();
                    expectHeld(both);

                    entries[pushingIndex].setProperty(IDs::Bypass, true, nullptr);
                    settle();
                    expectHeld(0.82 - pull);
                    entries[pushingIndex].setProperty(IDs::Bypass, false, nullptr);
                    settle();
                    expectHeld(both);

                    for (const auto& macro : sources)
                        removeNode(macro);
                    removeNode(target);
                    ASSERT_TRUE(rebuild());
                }
}

// Two links whose sum the clamp cuts short at 0: whichever goes first, the
// one left holds what the clamp kept, and the stage comes back to the user's
// value once both went. The first to go took its whole offset out of the
// clamped stage and left it the other's offset higher.
TEST_F(PropertyLinks, LinksClampedTogetherGiveTheUserItsStageBack)
{
    for (const auto how : {Release::bypass, Release::removal})
        for (const bool raisingFirst : {true, false})
        {
            SCOPED_TRACE(nameOf(how) + juce::String(raisingFirst ? " raising first" : ""));
            auto env = addLfo(1, true);
            const double own = defaultEnvelopeStages[3];
            auto props = env.getChildWithName(IDs::Props);
            props.setProperty(IDs::envDecay, own, nullptr);
            auto raising = linkOnto(env, IDs::envDecay, 0.1);
            const auto raisingSource = source;
            auto loweringSource = addMacro(8, 1.0);
            auto lowering = addEntry(loweringSource, env, -0.9);
            lowering.setProperty(IDs::destProp, IDs::envDecay.toString(), nullptr);
            tick();
            tick();
            ASSERT_NEAR((double)props[IDs::envDecay], 0.0, 1e-6);

            const std::pair<juce::ValueTree, juce::ValueTree> first{raisingSource, raising},
                second{loweringSource, lowering};
            for (const auto& [from, entry] :
                 raisingFirst ? std::vector{first, second} : std::vector{second, first})
            {
                source = from;
                release(entry, how);
                tick();
            }
            EXPECT_NEAR((double)props[IDs::envDecay], own, 1e-6);

            removeNode(raisingSource);
            removeNode(loweringSource);
            removeNode(env);
            ASSERT_TRUE(rebuild());
        }
}

// Two links onto one stage, the first pushed against the limit (its offset
// cut short by the clamp), the second then pulling the stage back, taken out
// by one rebuild, with their envelope (a delete) or alone: their offsets go
// out together, and the stage is the user's again whichever link comes
// first. One by one, the pulling link going first pushed the stage against
// the limit once more, and what that clamp kept was lost with the other.
TEST_F(PropertyLinks, LinksGoingOutOfOneStageInOneRebuildGiveTheUserItsStageBack)
{
    for (const bool withEnvelope : {true, false})
        for (const bool pullingFirst : {true, false})
        {
            SCOPED_TRACE(juce::String(withEnvelope ? "with the envelope" : "alone") +
                         (pullingFirst ? ", pulling link first" : ""));
            auto env = addLfo(1, true);
            auto props = env.getChildWithName(IDs::Props);
            const double own = 0.8;
            props.setProperty(IDs::envAttack, own, nullptr);
            auto pullingSource = pullingFirst ? addMacro(8, 1.0) : juce::ValueTree();
            auto pushingSource = addMacro(9, 1.0);
            if (!pullingFirst)
                pullingSource = addMacro(8, 1.0);
            auto pushing = addEntry(pushingSource, env, 0.5);
            pushing.setProperty(IDs::destProp, IDs::envAttack.toString(), nullptr);
            tick();
            ASSERT_NEAR((double)props[IDs::envAttack], 1.0, 1e-6);
            auto pulling = addEntry(pullingSource, env, -0.4);
            pulling.setProperty(IDs::destProp, IDs::envAttack.toString(), nullptr);
            tick();
            tick();
            ASSERT_NEAR((double)props[IDs::envAttack], 0.9, 1e-6);

            pushingSource.removeChild(pushing, nullptr);
            pullingSource.removeChild(pulling, nullptr);
            if (withEnvelope)
                removeNode(env);
            graph.needsRebuild = true;
            tick();
            EXPECT_NEAR((double)props[IDs::envAttack], own, 1e-6);
            EXPECT_FALSE(pushing.hasProperty(IDs::StageOffset));
            EXPECT_FALSE(pulling.hasProperty(IDs::StageOffset));

            removeNode(pushingSource);
            removeNode(pullingSource);
            if (!withEnvelope)
                removeNode(env);
            ASSERT_TRUE(rebuild());
        }
}

// Two links onto one stage whose sum the clamp cuts short at 1, their depths
// changed one at a time: after each tick the stage is the user's value plus
// both, clamped, whichever link holds the room the clamp leaves. A link
// whose own value stayed at 1 took the stage to hold it still when the
// other had lowered it, before it in the tick (0.97 kept for good) or after
// it (kept until the next tick, which a carrier slider followed a tick late).
TEST_F(PropertyLinks, LinksClampedTogetherFollowEachOtherWithinATick)
{
    auto env = addLfo(1, true);
    const double own = 0.6;
    auto props = env.getChildWithName(IDs::Props);
    props.setProperty(IDs::envSustain, own, nullptr);
    std::vector<juce::ValueTree> entries;
    for (const int index : {8, 9})
    {
        entries.push_back(addEntry(addMacro(index, 1.0), env, 0.41));
        entries.back().setProperty(IDs::destProp, IDs::envSustain.toString(), nullptr);
    }
    tick();
    ASSERT_NEAR((double)props[IDs::envSustain], 1.0, 1e-6);

    const std::pair<double, double> depths[] = {
        {0.37, 0.41}, {0.37, 0.2}, {0.1, 0.2}, {0.41, 0.2}, {0.41, 0.05}};
    for (const auto& [first, second] : depths)
    {
        SCOPED_TRACE(juce::String(first) + " " + juce::String(second));
        entries[0].setProperty(IDs::ModDepth, first, nullptr);
        entries[1].setProperty(IDs::ModDepth, second, nullptr);
        tick();
        const double stage = props[IDs::envSustain];
        EXPECT_NEAR(stage, std::min(1.0, own + first + second), 1e-6);
        EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[4], (float)stage);
        EXPECT_NEAR(stage - (double)entries[0][IDs::StageOffset] -
                        (double)entries[1][IDs::StageOffset],
                    own, 1e-6);
    }
}

// A link going out of a stage another link still holds an offset in: the
// stage takes the value the running envelope holds it at, and the stage less
// the kept offset of the link left, held as the envelope holds a stage, is
// the user's value to the last digit. The stage went into the tree
// unrounded, the envelope wrote it back a float step off, and the user's
// value under the link left moved by that step.
TEST_F(PropertyLinks, ALinkGoingOutOfAStageLeavesTheUsersValueExact)
{
    for (const auto how : {Release::bypass, Release::removal})
    {
        SCOPED_TRACE(nameOf(how));
        auto env = addLfo(1, true);
        const double own = 0.25;
        auto props = env.getChildWithName(IDs::Props);
        props.setProperty(IDs::envDecay, own, nullptr);
        auto going = linkOnto(env, IDs::envDecay, 0.25);
        const auto goingSource = source;
        auto stayingSource = addMacro(8, 1.0);
        auto staying = addEntry(stayingSource, env, 0.09);
        staying.setProperty(IDs::destProp, IDs::envDecay.toString(), nullptr);
        tick();
        tick();
        ASSERT_NEAR((double)props[IDs::envDecay], own + 0.34, 1e-6);

        release(going, how);
        tick();
        const double stage = props[IDs::envDecay];
        EXPECT_EQ(stage, (double)modulatorOf(env)->getEnvelopeStages()[3]);
        EXPECT_EQ(heldAs(IDs::envDecay, stage - (double)staying[IDs::StageOffset]), own);

        removeNode(goingSource);
        removeNode(stayingSource);
        removeNode(env);
        ASSERT_TRUE(rebuild());
    }
}

// A link built anew (a restore, or the graph rebuilt) onto a stage holding
// its offset, its source moved by less than the change threshold since: the
// stage keeps the value in it, as the link that put it in would have, and
// the user's value still comes back out.
TEST_F(PropertyLinks, ALinkBuiltAnewKeepsTheStageItsOffsetIsIn)
{
    auto env = addLfo(1, true);
    const double own = defaultEnvelopeStages[3];
    auto props = env.getChildWithName(IDs::Props);
    props.setProperty(IDs::envDecay, own, nullptr);
    auto entry = linkOnto(env, IDs::envDecay, 0.2);
    tick();
    const double held = props[IDs::envDecay];
    ASSERT_DOUBLE_EQ(held, (double)(float)(own + 0.2));

    entry.setProperty(IDs::ModDepth, 0.2004, nullptr);
    graph.needsRebuild = true;
    tick();
    EXPECT_DOUBLE_EQ((double)props[IDs::envDecay], held);
    EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[3], (float)held);

    entry.setProperty(IDs::ModDepth, 0.25, nullptr);
    tick();
    EXPECT_NEAR((double)props[IDs::envDecay], own + 0.25, 1e-6) << "beyond the threshold";

    release(entry, Release::bypass);
    EXPECT_NEAR((double)props[IDs::envDecay], own, 1e-6);
}

// An envelope taken out together with the link on its decay (deleted, its
// slot removed, the canvas cleared, or the link's step and the envelope's
// add undone before one rebuild): the offset goes out of the removed stage,
// out of its curve (which the page had sent back holding it) and off the
// entry. Put back with the link (an undo of the delete), the envelope takes
// the offset once, as the link puts it in again; put back alone (a redo of
// its add), it holds the user's decay. Left in the removed curve, the offset
// came back with the envelope alone, and with the link a second time.
TEST_F(PropertyLinks, AnEnvelopeThatWentWithItsLinkComesBackWithoutItsOffset)
{
    for (const bool withLink : {true, false})
    {
        SCOPED_TRACE(withLink ? "put back with its link" : "put back alone");
        auto env = addLfo(withLink ? 1 : 2, true);
        const double own = defaultEnvelopeStages[3];
        auto props = env.getChildWithName(IDs::Props);
        props.setProperty(IDs::envDecay, own, nullptr);
        auto entry = linkOnto(env, IDs::envDecay, 0.2);
        tick();
        const double held = props[IDs::envDecay];
        ASSERT_DOUBLE_EQ(held, (double)(float)(own + 0.2));
        // The page's answer: the running curve, stage and offset in it.
        writeAnchorPoints(props, modulatorOf(env)->anchors, nullptr);

        source.removeChild(entry, nullptr);
        removeNode(env);
        tick();
        EXPECT_DOUBLE_EQ((double)props[IDs::envDecay], own);
        EXPECT_FLOAT_EQ(envelopeStagesFromAnchors(readAnchorPoints(props))[3], (float)own);
        EXPECT_FALSE(entry.hasProperty(IDs::StageOffset));

        macros.appendChild(env, nullptr);
        graph.addedMacroIds.add(idOf(env));
        if (withLink)
            source.appendChild(entry, nullptr);
        graph.needsRebuild = true;
        tick();
        tick();
        const double expected = withLink ? held : own;
        EXPECT_DOUBLE_EQ((double)props[IDs::envDecay], expected);
        EXPECT_FLOAT_EQ(modulatorOf(env)->getEnvelopeStages()[3], (float)expected);

        if (withLink)
        {
            release(entry, Release::bypass);
            EXPECT_NEAR((double)props[IDs::envDecay], own, 1e-6);
        }
    }
}

TEST_F(PropertyLinks, ALinkIsIdleWhileItsSourceIsOffOrItsLfoHasNoState)
{
    auto lfo = addLfo(1);
    linkOnto(lfo, IDs::freeRate, 0.3);
    ASSERT_TRUE(rebuild());

    nodeOf(source)->active = false;
    tick();
    EXPECT_TRUE(propPushesFor(lfo).empty());
    nodeOf(source)->active = true;

    graph.forgetModulatorStates(); // the modulators are being torn down
    tick();
    EXPECT_TRUE(propPushesFor(lfo).empty());
    EXPECT_DOUBLE_EQ((double)lfo.getChildWithName(IDs::Props)[IDs::freeRate], 0.5);
}

// Two links onto one stage each keep their own offset on the stages' grid, so
// the stage is the user's value and their rounded offsets whichever applied
// last. Each applied over the other's offset with the float step of the
// stage's rounding in it, and where their sum lies that close to half a step
// the stage came out a step apart by the order they applied in (0.790325 for
// 0.790326 after an undo).
TEST_F(PropertyLinks, TwoLinksOntoOneStageKeepTheirOffsetsOnTheGrid)
{
    struct Link
    {
        double depth, kept;
    };
    const Link one{0.345, 0.345}, other{0.44532554, 0.445326};
    for (const auto& order : {std::vector{one, other}, std::vector{other, one}})
    {
        SCOPED_TRACE(order[0].depth);
        auto env = addLfo(1, true);
        auto props = env.getChildWithName(IDs::Props);
        props.setProperty(IDs::envAttack, 0.0, nullptr);
        std::vector<juce::ValueTree> sources, entries;
        for (const auto& link : order)
        {
            sources.push_back(addMacro(8 + (int)sources.size(), 1.0));
            entries.push_back(addEntry(sources.back(), env, link.depth));
            entries.back().setProperty(IDs::destProp, IDs::envAttack.toString(), nullptr);
        }
        tick();
        tick();
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ((double)entries[i][IDs::StageOffset], order[i].kept);
        EXPECT_EQ((double)props[IDs::envAttack], (double)0.790326f);

        for (const auto& node : sources)
            removeNode(node);
        removeNode(env);
        ASSERT_TRUE(rebuild());
    }
}

// A link onto a stage of a node that is no envelope (a preset load made it an
// LFO, the link staying, or a copy of such a node pasted): the LFO runs no
// stage, and writing one made its curve an envelope's, without undo. Nothing
// is written while the link drives it nor when it goes, also where its entry
// keeps an offset from before.
TEST_F(PropertyLinks, ALinkOntoAStageOfAnLfoLeavesItsCurve)
{
    for (const bool offsetKept : {false, true})
    {
        SCOPED_TRACE(offsetKept ? "an offset kept" : "none kept");
        auto lfo = addLfo(1);
        auto entry = linkOnto(lfo, IDs::envAttack, 0.25);
        if (offsetKept)
            entry.setProperty(IDs::StageOffset, 0.25, nullptr);
        ASSERT_TRUE(rebuild());
        const auto props = lfo.getChildWithName(IDs::Props).createCopy();
        const auto curve = modulatorOf(lfo)->anchors;

        for (const auto step : {0, 1, 2})
        {
            if (step < 2)
                tick();
            else
                release(entry, Release::removal);
            EXPECT_TRUE(graph.envStageUpdates.empty()) << "step " << step;
            EXPECT_TRUE(lfo.getChildWithName(IDs::Props).isEquivalentTo(props)) << "step " << step;
            const auto& now = modulatorOf(lfo)->anchors;
            ASSERT_EQ(now.size(), curve.size()) << "step " << step;
            for (size_t i = 0; i < curve.size(); ++i)
                EXPECT_TRUE(now[i].x == curve[i].x && now[i].y == curve[i].y) << "point " << i;
        }
        removeNode(source);
        removeNode(lfo);
        ASSERT_TRUE(rebuild());
    }
}
