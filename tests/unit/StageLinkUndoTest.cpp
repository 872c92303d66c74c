// The offsets links hold in envelope stages across undo and redo, at their
// own seam: built property links, a state tree with an envelope under
// "Macros", a real undo manager, and a release that takes an offset out of
// its stage and notes it.

#include "modulation/undo/StageLinkUndo.h"

#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/ModulatorProps.h"
#include "foundation/shared/Identifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double userAttack = 0.2;

struct StageLinks : ::testing::Test
{
    StageLinks()
    {
        props.setProperty(IDs::nodeMode, "ENV", nullptr);
        props.setProperty(IDs::envAttack, userAttack, nullptr);
        envelope.appendChild(props, nullptr);
        root.getOrCreateChildWithName(IDs::Macros, nullptr).appendChild(envelope, nullptr);
        root.appendChild(source, nullptr);
        stageLinks.setUndoManager(&undo);
        links.reserve(8); // the tests hold links by reference
        root.addListener(&listener);
    }

    // What the tree listeners report of an undo or redo.
    struct GivenBack final : juce::ValueTree::Listener
    {
        explicit GivenBack(StageLinks& owner) : test(owner) {}
        void valueTreePropertyChanged(juce::ValueTree& tree,
                                      const juce::Identifier& property) override
        {
            if (test.undo.isPerformingUndoRedo())
                test.stageLinks.givenBack(tree, property);
        }
        StageLinks& test;
    };

    // A link entry under the source onto the envelope's `prop`, holding
    // `offset` in it (none when 0).
    juce::ValueTree addEntry(const juce::Identifier& prop, double offset)
    {
        juce::ValueTree entry(envelope.getType());
        entry.setProperty(IDs::destProp, prop.toString(), nullptr);
        if (offset != 0.0)
            entry.setProperty(IDs::StageOffset, offset, nullptr);
        source.appendChild(entry, nullptr);
        props.setProperty(prop, (double)props.getProperty(prop, 0.0) + offset, nullptr);
        return entry;
    }

    // The entry's link, as the rebuild builds it.
    PropertyLink& build(const juce::ValueTree& entry)
    {
        PropertyLink link;
        link.linkEntry = entry;
        link.targetProps = props;
        link.prop = entry[IDs::destProp].toString();
        link.appliedOffset = entry.getProperty(IDs::StageOffset, 0.0);
        link.lastApplied = props[link.prop];
        return links.emplace_back(link);
    }

    double attack() const { return props[IDs::envAttack]; }

    juce::UndoManager undo;
    juce::ValueTree root{"Root"};
    juce::ValueTree envelope{"LFO1"};
    juce::ValueTree props{IDs::Props};
    juce::ValueTree source{"Macro1"};
    std::vector<PropertyLink> links;
    std::vector<double> released; // the offsets taken out, in order
    StageLinkUndo stageLinks{
        {links, root,
         [this](const PropertyLink& link)
         {
             released.push_back(link.appliedOffset);
             props.setProperty(link.prop, (double)props[link.prop] - link.appliedOffset, nullptr);
         }}};
    GivenBack listener{*this};
};
} // namespace

// What an undo or redo takes away: a built link whose entry (or the node
// holding it) goes notes the stage as it stands then, once; an entry with
// an offset that no built link holds (brought back and taken again within
// one burst) takes its offset out of the stage, its envelope's curve
// following; nothing goes out of a property that is not a stage, or for an
// entry without an offset.
TEST_F(StageLinks, WhatAnUndoTakesAwayIsNotedOrTakenOut)
{
    struct Case
    {
        const char* name;
        const juce::Identifier* prop;
        double offset;
        bool built, removeSource;
        double heldNoted; // applyAgain: none
        std::vector<double> released;
    };
    const double none = PropertyLink::applyAgain;
    const Case cases[] = {
        {"a built link's entry", &IDs::envAttack, 0.1, true, false, userAttack + 0.1, {}},
        {"the node holding a built link's entry",
         &IDs::envAttack,
         0.1,
         true,
         true,
         userAttack + 0.1,
         {}},
        {"an entry no link holds", &IDs::envAttack, 0.1, false, false, none, {0.1}},
        {"the node holding an entry no link holds", &IDs::envAttack, 0.1, false, true, none, {0.1}},
        {"an entry without an offset", &IDs::envAttack, 0.0, false, false, none, {}},
        {"an entry onto the rate", &IDs::freeRate, 0.1, false, false, none, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeAnchorPoints(props, envelopeAnchors(defaultEnvelopeStages), nullptr);
        props.setProperty(IDs::envAttack, userAttack, nullptr);
        auto entry = addEntry(*c.prop, c.offset);
        if (c.built)
            build(entry);
        const double stageBefore = attack();

        stageLinks.takenAway(c.removeSource ? source : entry);
        if (c.built)
        {
            EXPECT_DOUBLE_EQ(links.back().heldWhenTakenAway, c.heldNoted);
            props.setProperty(IDs::envAttack, 0.9, nullptr);
            stageLinks.takenAway(entry);
            EXPECT_DOUBLE_EQ(links.back().heldWhenTakenAway, c.heldNoted) << "noted once";
        }
        EXPECT_EQ(released, c.released);
        if (!c.released.empty())
        {
            EXPECT_NEAR(attack(), userAttack, 1e-9);
            EXPECT_FLOAT_EQ(envelopeStagesFromAnchors(readAnchorPoints(props))[1],
                            (float)userAttack)
                << "the curve follows the stage";
        }
        else if (!c.built)
        {
            EXPECT_DOUBLE_EQ(attack(), stageBefore);
        }

        released.clear();
        links.clear();
        source.removeAllChildren(nullptr);
    }
}

// What an undo or redo gives back: an entry's offset reaches its built link
// (applied anew from it); a stage given back in a burst after the link's
// entry came back holds that link's offset, until the rebuild has read it,
// unless the burst gave the entry its offset back as well: that one is what
// the stage holds, which the source may have moved from since.
TEST_F(StageLinks, WhatAnUndoGivesBackReachesTheLinks)
{
    auto entry = addEntry(IDs::envAttack, 0.1);
    auto other = addEntry(IDs::envAttack, 0.05);
    auto& link = build(entry);
    auto& otherLink = build(other);
    link.roundingHeld = 1e-7;

    entry.setProperty(IDs::StageOffset, 0.3, nullptr);
    stageLinks.givenBack(entry, IDs::StageOffset);
    EXPECT_DOUBLE_EQ(link.appliedOffset, 0.3);
    EXPECT_DOUBLE_EQ(link.roundingHeld, 0.0);
    EXPECT_DOUBLE_EQ(link.lastApplied, PropertyLink::applyAgain);
    EXPECT_DOUBLE_EQ(otherLink.appliedOffset, 0.05) << "another entry's link";

    struct Case
    {
        const char* name;
        bool entryBack, offsetBack, stageBack;
        bool held;
    };
    for (const auto& c :
         {Case{"entry and stage", true, false, true, true},
          Case{"the source holding the entry, then the stage", true, false, true, true},
          Case{"the stage alone", false, false, true, false},
          Case{"the entry alone", true, false, false, false},
          Case{"the entry, its offset and the stage", true, true, true, false}})
    {
        SCOPED_TRACE(c.name);
        if (c.entryBack)
            stageLinks.broughtBack(juce::String(c.name).startsWith("the source") ? source : entry);
        if (c.offsetBack)
            stageLinks.givenBack(entry, IDs::StageOffset);
        if (c.stageBack)
            stageLinks.givenBack(props, IDs::envAttack);
        EXPECT_EQ(stageLinks.stageHeldItsOffset(link), c.held);
        stageLinks.rebuilt();
        EXPECT_FALSE(stageLinks.stageHeldItsOffset(link)) << "read by the rebuild";
    }
}

// A stage the user sets in an undo step: the offsets the links onto it held
// go into the step, and its undo and redo give each entry and link the
// offset it held then, whatever the links put in since; a stage set to the
// value it had, or one no link holds an offset in, adds nothing to the step.
// Within the step, until the pass has applied the links, what a link onto
// that envelope writes joins it.
TEST_F(StageLinks, AStageSetInAStepKeepsItsLinksOffsetsWithIt)
{
    auto entry = addEntry(IDs::envAttack, 0.1);
    auto& link = build(entry);
    auto rateEntry = addEntry(IDs::freeRate, 0.0);
    const auto& rateLink = build(rateEntry);

    struct Case
    {
        const char* name;
        double stageSet;
        double offsetHeld;
        int actionsAdded;
    };
    for (const auto& c :
         {Case{"the same value", userAttack + 0.1, 0.1, 0},
          Case{"a stage without an offset", 0.5, 0.0, 1}, Case{"another value", 0.5, 0.1, 2}})
    {
        SCOPED_TRACE(c.name);
        link.appliedOffset = c.offsetHeld;
        entry.setProperty(IDs::StageOffset, c.offsetHeld, nullptr);
        undo.beginNewTransaction();
        const auto before = StageLinkUndo::stageValuesOf(props);
        props.setProperty(IDs::envAttack, c.stageSet, &undo);
        stageLinks.stagesSetInStep(props, before);
        EXPECT_EQ(undo.getNumActionsInCurrentTransaction(), c.actionsAdded);
        EXPECT_EQ(stageLinks.stepToJoin(link), c.actionsAdded > 0 ? &undo : nullptr)
            << "joins an open step";
        EXPECT_EQ(stageLinks.stepToJoin(rateLink), nullptr) << "not a stage";
        stageLinks.linksApplied();
        EXPECT_EQ(stageLinks.stepToJoin(link), nullptr) << "the pass applied the links";
        undo.undo();
        props.setProperty(IDs::envAttack, userAttack + 0.1, nullptr);
        undo.clearUndoHistory();
    }

    // The links put in another offset after the step; its undo and redo give
    // back the one the stage held, to the entry and the link alike.
    undo.beginNewTransaction();
    const auto before = StageLinkUndo::stageValuesOf(props);
    props.setProperty(IDs::envAttack, 0.5, &undo);
    stageLinks.stagesSetInStep(props, before);
    for (const bool redo : {false, true})
    {
        SCOPED_TRACE(redo ? "redo" : "undo");
        link.appliedOffset = 0.25;
        entry.setProperty(IDs::StageOffset, 0.25, nullptr);
        ASSERT_TRUE(redo ? undo.redo() : undo.undo());
        EXPECT_DOUBLE_EQ((double)entry[IDs::StageOffset], 0.1);
        EXPECT_DOUBLE_EQ(link.appliedOffset, 0.1);
        EXPECT_DOUBLE_EQ(link.lastApplied, PropertyLink::applyAgain);
    }
}

// A link's write into a stage that joins the open step: the offsets the
// other links onto that stage hold go into the step with it, and its undo
// and redo give them back, whatever their sources put in since without
// undo; a link onto another stage is left alone.
TEST_F(StageLinks, ALinksWriteInAStepKeepsTheOtherLinksOffsetsWithIt)
{
    auto writerEntry = addEntry(IDs::envAttack, 0.1);
    auto otherEntry = addEntry(IDs::envAttack, 0.2);
    auto decayEntry = addEntry(IDs::envDecay, 0.3);
    auto& writer = build(writerEntry);
    auto& other = build(otherEntry);
    auto& decay = build(decayEntry);

    undo.beginNewTransaction();
    const auto before = StageLinkUndo::stageValuesOf(props);
    props.setProperty(IDs::envSustain, 0.7, &undo);
    stageLinks.stagesSetInStep(props, before);
    ASSERT_EQ(stageLinks.stepToJoin(writer), &undo);
    stageLinks.stageWrittenInStep(writer);
    props.setProperty(IDs::envAttack, attack() + 0.05, &undo);
    writer.appliedOffset = 0.15;
    writerEntry.setProperty(IDs::StageOffset, 0.15, &undo);
    stageLinks.linksApplied();

    for (const bool redo : {false, true})
    {
        SCOPED_TRACE(redo ? "redo" : "undo");
        for (auto* link : {&other, &decay})
        {
            link->appliedOffset += 0.04;
            link->linkEntry.setProperty(IDs::StageOffset, link->appliedOffset, nullptr);
        }
        const double decayOffset = decay.appliedOffset;
        ASSERT_TRUE(redo ? undo.redo() : undo.undo());
        EXPECT_DOUBLE_EQ(other.appliedOffset, 0.2);
        EXPECT_DOUBLE_EQ((double)otherEntry[IDs::StageOffset], 0.2);
        EXPECT_DOUBLE_EQ(writer.appliedOffset, redo ? 0.15 : 0.1)
            << "its own offset was in the step";
        EXPECT_NEAR(attack() - (double)writerEntry[IDs::StageOffset] -
                        (double)otherEntry[IDs::StageOffset],
                    userAttack, 1e-9);
        EXPECT_DOUBLE_EQ(decay.appliedOffset, decayOffset);
    }
}
