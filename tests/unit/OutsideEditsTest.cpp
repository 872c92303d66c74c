// Values REAPER set without undo, kept with their place in the undo list:
// an undo or redo that reaches that place again puts them back over what
// its step gives back; steps made since, or a cleared list, drop them.

#include "modulation/undo/OutsideEdits.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::Identifier keptValue{"Value"};

struct KeptEdits : ::testing::Test
{
    KeptEdits() { edits.attach(undo); }

    // A page gesture: one undo step, begun as the instance begins its steps.
    void step(const juce::ValueTree& node, double v)
    {
        OutsideEdits::beginStep(undo);
        juce::ValueTree(node).setProperty(keptValue, v, &undo);
    }

    // Steps on another tree until each new one drops the oldest (the
    // manager's default limits: 30,000 units, 30 steps at least).
    void fillHistory()
    {
        juce::ValueTree filler{"Filler"};
        for (int i = 0, count = -1; count != undo.getUndoDescriptions().size(); ++i)
        {
            count = undo.getUndoDescriptions().size();
            step(filler, i);
        }
    }

    // REAPER's edit: written without undo, and noted.
    void reaperSets(const juce::ValueTree& node, double v)
    {
        edits.note(node, keptValue, node[keptValue], v);
        juce::ValueTree(node).setProperty(keptValue, v, nullptr);
    }

    void undoStep()
    {
        edits.beforeUndoRedo();
        undo.undo();
        edits.afterUndoRedo();
    }

    void redoStep()
    {
        edits.beforeUndoRedo();
        undo.redo();
        edits.afterUndoRedo();
    }

    juce::UndoManager undo;
    OutsideEdits edits;
    juce::ValueTree a{"A"}, b{"B"};
};

// Tells the list of each child added, removed or moved under a tree, as the
// instance's tree listener does: inside the change, before the undo manager
// stores the action that makes it. `tell` is what the listener does then;
// by default it tells of the change and asks where the next action lands,
// as the notice of a new node does.
struct ChildrenTold : juce::ValueTree::Listener
{
    ChildrenTold(juce::ValueTree treeIn, OutsideEdits& edits)
        : tree(std::move(treeIn)), tell(
                                       [&edits]
                                       {
                                           edits.noteChildrenChanged();
                                           edits.placeOfNextAction();
                                       })
    {
        tree.addListener(this);
    }
    ~ChildrenTold() override { tree.removeListener(this); }

    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { tell(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { tell(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { tell(); }

    juce::ValueTree tree;
    std::function<void()> tell;
};
} // namespace

TEST_F(KeptEdits, AnUndoGivesBackTheStepsValueAndARedoReapersOverIt)
{
    a.setProperty(keptValue, 0.1, nullptr);
    b.setProperty(keptValue, 0.1, nullptr);
    step(a, 0.3);
    reaperSets(a, 0.7);
    reaperSets(a, 0.75); // a second edit at the same place: the last one counts
    reaperSets(b, 0.6);  // a tree the step did not touch

    undoStep();
    EXPECT_EQ((double)a[keptValue], 0.1) << "before the gesture";
    EXPECT_EQ((double)b[keptValue], 0.6) << "REAPER's, untouched by the undo";
    redoStep();
    EXPECT_EQ((double)a[keptValue], 0.75);
    EXPECT_EQ((double)b[keptValue], 0.6);

    // REAPER's edit at the earlier place comes back with that place.
    undoStep();
    reaperSets(a, 0.2);
    redoStep();
    EXPECT_EQ((double)a[keptValue], 0.75);
    undoStep();
    EXPECT_EQ((double)a[keptValue], 0.2);
}

// REAPER moves a value, the step it follows goes on (a drag in the page
// moves on), and REAPER moves it again: a redo gives back REAPER's last move,
// which replaced the step's last value. Without the step going on between
// them, REAPER's moves replace what the step had before the first.
TEST_F(KeptEdits, ARedoGivesBackReapersLastEditWhereTheStepWentOnBetween)
{
    for (const bool wentOn : {false, true})
    {
        SCOPED_TRACE(wentOn ? "the drag went on between" : "REAPER's edits in a row");
        undo.clearUndoHistory();
        edits.afterUndoRedo();
        a.setProperty(keptValue, 0.5, nullptr);
        step(a, 0.6);
        reaperSets(a, 0.2);
        if (wentOn)
            a.setProperty(keptValue, 0.65, &undo); // the same step
        reaperSets(a, 0.25);

        undoStep();
        EXPECT_EQ((double)a[keptValue], 0.5) << "before the drag";
        redoStep();
        EXPECT_EQ((double)a[keptValue], 0.25) << "REAPER's last edit";
    }
}

TEST_F(KeptEdits, StepsMadeSinceOrAClearedListDropThem)
{
    struct Row
    {
        const char* name;
        bool cleared; // the history cleared, then the same gesture made again
    };
    for (const Row row : {Row{"a new step in the place", false}, Row{"a cleared list", true}})
    {
        SCOPED_TRACE(row.name);
        undo.clearUndoHistory();
        edits.afterUndoRedo();
        a.setProperty(keptValue, 0.1, nullptr);
        step(a, 0.3);
        reaperSets(a, 0.7);
        undoStep();
        if (row.cleared)
            undo.clearUndoHistory();
        step(a, 0.3); // another step, setting the very value again
        undoStep();
        redoStep();
        EXPECT_EQ((double)a[keptValue], 0.3) << "the new step's own value";
    }
}

TEST_F(KeptEdits, AKnobBackFromAwayTakesTheValueItsParameterWasMovedToOnce)
{
    edits.knobLeft("knob-1", 0.25);
    edits.knobLeft("knob-2", 0.25);
    edits.knobLeft("knob-4", -99999.0); // its parameter out of reach as it left
    EXPECT_EQ(edits.movedWhileAway("knob-1", 0.9), std::optional<double>(0.9));
    EXPECT_EQ(edits.movedWhileAway("knob-1", 0.8), std::nullopt) << "taken once";
    EXPECT_EQ(edits.movedWhileAway("knob-2", 0.25), std::nullopt) << "not moved";
    EXPECT_EQ(edits.movedWhileAway("knob-3", 0.5), std::nullopt) << "never left";
    EXPECT_EQ(edits.movedWhileAway("knob-4", 0.5), std::nullopt) << "left out of reach";

    // Asked of a knob that came back and went again within one tick, the
    // question takes nothing: its next return still takes REAPER's value.
    edits.knobLeft("knob-5", 0.25);
    EXPECT_TRUE(edits.movedSinceLeft("knob-5", 0.77));
    EXPECT_FALSE(edits.movedSinceLeft("knob-5", 0.25)) << "not moved";
    EXPECT_FALSE(edits.movedSinceLeft("knob-5", -99999.0)) << "out of reach now";
    EXPECT_FALSE(edits.movedSinceLeft("knob-3", 0.5)) << "never left";
    EXPECT_EQ(edits.movedWhileAway("knob-5", 0.77), std::optional<double>(0.77));
}

// Once the history is full each new step drops the oldest and the manager's
// count of steps stays the same: the places are the instance's own count.
TEST_F(KeptEdits, AFullHistoryStillTellsANewStepFromTheOneBefore)
{
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "the history full" : "the history with room");
        undo.clearUndoHistory();
        edits.afterUndoRedo();
        if (full)
            fillHistory();
        a.setProperty(keptValue, 0.1, nullptr);
        step(a, 0.5);
        reaperSets(a, 0.7);
        step(a, 0.5); // typed again
        redoStep();   // nothing to redo: no place
        undoStep();
        EXPECT_EQ((double)a[keptValue], 0.7) << "what the second step replaced";
        redoStep();
        EXPECT_EQ((double)a[keptValue], 0.5) << "the typed value, not REAPER's over it";
        undoStep();
        undoStep();
        EXPECT_EQ((double)a[keptValue], 0.1);
        redoStep();
        EXPECT_EQ((double)a[keptValue], 0.7) << "REAPER's edit at the first step's place";
    }
}

// A step as large as several old ones pushes them all out of a full history
// at once, and the manager's count of steps falls: the history was not
// cleared, and REAPER's edits at the places still in it are kept.
TEST_F(KeptEdits, AStepThatPushesOutSeveralOldOnesKeepsTheEditsStillInReach)
{
    fillHistory();
    a.setProperty(keptValue, 0.1, nullptr);
    step(a, 0.5);
    reaperSets(a, 0.7);
    const int count = undo.getUndoDescriptions().size();

    OutsideEdits::beginStep(undo);
    juce::ValueTree large{"Large"};
    for (const char* property : {"p1", "p2", "p3", "p4", "p5"})
        large.setProperty(property, 1, &undo);
    ASSERT_LE(undo.getUndoDescriptions().size(), count - 1) << "two or more old steps out";

    undoStep();
    EXPECT_EQ((double)a[keptValue], 0.7) << "REAPER's, untouched by the large step";
    undoStep();
    EXPECT_EQ((double)a[keptValue], 0.1);
    redoStep();
    EXPECT_EQ((double)a[keptValue], 0.7) << "REAPER's edit at the step's place";
    redoStep();
    EXPECT_EQ((double)large["p5"], 1.0);
}

// The place an action lands at, taken before it (as a tree listener takes it
// inside the change), is where an action joins that step later: while the
// step is the newest, not once a step was begun or made after it, nor after
// an undo (which ends by beginning a step). A full history, whose count of
// steps stays the same, tells the steps apart alike.
TEST_F(KeptEdits, TheStepAnActionLandsInIsKnownBeforeItAndJoinedAfter)
{
    for (const bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full history" : "fresh history");
        undo.clearUndoHistory();
        edits.afterUndoRedo();
        for (auto* tree : {&a, &b})
            tree->removeProperty(keptValue, nullptr);
        if (full)
            fillHistory();
        OutsideEdits::beginStep(undo, "Add");
        const auto place = edits.placeOfNextAction();
        a.setProperty(keptValue, 1.0, &undo);
        EXPECT_EQ(edits.placeOfNextAction(), place) << "an action now joins the step";
        EXPECT_TRUE(edits.joinsStepAt(place));
        b.setProperty(keptValue, 3.0, &undo);
        EXPECT_TRUE(edits.joinsStepAt(place));

        OutsideEdits::beginStep(undo);
        EXPECT_FALSE(edits.joinsStepAt(place)) << "begun, holding nothing yet";
        EXPECT_EQ(edits.placeOfNextAction(), place + 1);
        b.setProperty(keptValue, 2.0, &undo);
        EXPECT_FALSE(edits.joinsStepAt(place));
        EXPECT_TRUE(edits.joinsStepAt(place + 1));

        undoStep();
        EXPECT_FALSE(edits.joinsStepAt(place));
        EXPECT_EQ(edits.placeOfNextAction(), place + 1);
    }
}

// Whether a step to undo or redo adds, removes or moves children: told of
// each such change as the tree's listener tells it. A step undone still
// counts until a new step takes the redo away; a change made without undo
// joins no step; a step that fell off a full history, or a cleared history,
// no longer counts.
TEST_F(KeptEdits, TheListKnowsWhetherAStepOfItsChangesChildren)
{
    juce::ValueTree parent{"Parent"};
    const ChildrenTold told(parent, edits);
    const auto addChild = [&](juce::UndoManager* into)
    { parent.appendChild(juce::ValueTree{"Child"}, into); };

    step(a, 0.1);
    step(a, 0.2);
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "property steps alone";

    OutsideEdits::beginStep(undo);
    addChild(&undo);
    step(a, 0.3);
    EXPECT_TRUE(edits.holdsStepChangingChildren()) << "a child added in a step";
    undoStep();
    undoStep();
    EXPECT_TRUE(edits.holdsStepChangingChildren()) << "the step undone, still to redo";
    step(a, 0.4);
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "its redo taken by a new step";

    addChild(nullptr);
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "a child added without undo";
    addChild(nullptr);
    step(a, 0.5);
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "the step after it";

    // A property and a child in one step.
    OutsideEdits::beginStep(undo);
    a.setProperty(keptValue, 0.6, &undo);
    addChild(&undo);
    EXPECT_TRUE(edits.holdsStepChangingChildren()) << "joined to a step";
    fillHistory();
    EXPECT_TRUE(edits.holdsStepChangingChildren()) << "in a full history";
    juce::ValueTree filler{"Filler"};
    for (int i = undo.getUndoDescriptions().size(); i > 0; --i)
        step(filler, i);
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "fallen off a full history";

    OutsideEdits::beginStep(undo);
    addChild(&undo);
    undo.clearUndoHistory();
    EXPECT_FALSE(edits.holdsStepChangingChildren()) << "a cleared history";
}

// The tree tells of a change before the undo manager stores its action, and
// the listener may ask the list where the next action lands meanwhile (a new
// node's notice does). Each step that adds, removes or moves a child counts
// as its own, whatever came right before it and whatever the list was asked
// while the tree told of it: the step counts, still to redo once undone, and
// no step counts once a property step took its redo away (not the step
// before it, nor one of the steps before).
TEST_F(KeptEdits, EachStepChangingChildrenCountsAsItsOwnWhateverCameBeforeIt)
{
    juce::ValueTree parent{"Parent"};
    ChildrenTold told(parent, edits);
    const auto child = [] { return juce::ValueTree{"Child"}; };
    double typed = 1.0;

    struct Row
    {
        const char* what;
        std::function<void()> make;
    };
    const Row before[] = {
        {"a fresh history", [] {}},
        {"right after an undo",
         [&]
         {
             step(a, 0.1);
             step(a, 0.2);
             undoStep();
         }},
        {"right after a clear",
         [&]
         {
             step(a, 0.1);
             undo.clearUndoHistory();
         }},
        {"after a step of several actions",
         [&]
         {
             OutsideEdits::beginStep(undo, "Several");
             a.setProperty(keptValue, 0.3, &undo);
             b.setProperty(keptValue, 0.3, &undo);
             juce::ValueTree{"Other"}.setProperty(keptValue, 0.3, &undo);
         }},
        {"in a full history", [&] { fillHistory(); }},
    };
    const Row changes[] = {
        {"an add begun as a step",
         [&]
         {
             OutsideEdits::beginStep(undo, "Add");
             parent.appendChild(child(), &undo);
         }},
        {"an add after a property in its step",
         [&]
         {
             OutsideEdits::beginStep(undo, "Add");
             a.setProperty(keptValue, 0.7, &undo);
             parent.appendChild(child(), &undo);
         }},
        {"several adds in one step",
         [&]
         {
             OutsideEdits::beginStep(undo, "Paste");
             for (int i = 0; i < 3; ++i)
                 parent.appendChild(child(), &undo);
         }},
        {"an add with no step begun", [&] { parent.appendChild(child(), &undo); }},
        {"a remove",
         [&]
         {
             OutsideEdits::beginStep(undo, "Delete");
             parent.removeChild(0, &undo);
         }},
        {"a move",
         [&]
         {
             OutsideEdits::beginStep(undo, "Move");
             parent.moveChild(0, 1, &undo);
         }},
    };
    const Row tells[] = {
        {"told alone", [&] { edits.noteChildrenChanged(); }},
        {"told, then asked where the next action lands",
         [&]
         {
             edits.noteChildrenChanged();
             edits.placeOfNextAction();
         }},
        {"asked where the next action lands, then told",
         [&]
         {
             edits.placeOfNextAction();
             edits.noteChildrenChanged();
         }},
        {"told, then asked whether it joins the first step",
         [&]
         {
             edits.noteChildrenChanged();
             edits.joinsStepAt(1);
         }},
    };
    for (const auto& tell : tells)
        for (const auto& came : before)
            for (const auto& change : changes)
            {
                SCOPED_TRACE(juce::String(change.what) + ", " + came.what + ", " + tell.what);
                told.tell = tell.make;
                undo.clearUndoHistory();
                edits.afterUndoRedo();
                // Two children to remove or move, put there without undo.
                parent.removeAllChildren(nullptr);
                parent.appendChild(child(), nullptr);
                parent.appendChild(child(), nullptr);
                came.make();
                change.make();
                EXPECT_TRUE(edits.holdsStepChangingChildren()) << "made";
                undoStep();
                EXPECT_TRUE(edits.holdsStepChangingChildren()) << "undone, still to redo";
                step(a, ++typed); // a value the tree never held
                EXPECT_FALSE(edits.holdsStepChangingChildren()) << "its redo taken away";
            }
}
