// The Extension's tree listeners against a simulated REAPER project: new
// knobs are set up and probed, deleted knobs take their link entries along,
// and edits reach the modulators, the slot tracks and the page.

#include "extension/instance/Extension.h"
#include "foundation/host/GuidText.h"
#include "extension/tree/KnobValueRange.h"
#include "modulation/modulators/RateRules.h"
#include "foundation/host/TrackName.h"
#include "platform/reaper/SimulatedReaper.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "support/RecordingWebView.h"
#include "support/TemporaryFolder.h"
#include "unit/PageScriptRunner.h"
#include "support/StateTrees.h"

#include <gtest/gtest.h>

#include <memory>

// Builds an Extension on a simulated REAPER project, edits its value trees the way the page and
// the editing operations do, and checks what the listeners did in response. Their effects show up
// in four places: properties written back onto the nodes, id lists and flags kept for the graph
// rebuild, scripts captured by the recording page, and parameter values and track names in the
// simulated project. Most edits go through the extension's undo manager, so a listener's own
// changes can be undone together with the edit that caused them. Flags and recorded scripts pile
// up during setup, which is why tests clear them just before the step they check.
class TreeListeners : public ::testing::Test
{
protected:
    TreeListeners()
    {
        // The API has to be bound first: the plug-in insert a few lines down already goes through
        // it.
        EXPECT_TRUE(
            ReaperApi::bindAll([this](const char* name) { return sim.getReaperApi(name); }));
        // The order counts. The knob helper's default track 1 means Synth, the second track added.
        hostTrack = sim.addTrack("Host");
        synthTrack = sim.addTrack("Synth");
        // The -1 asks for a new instance in any case, and the expected 0 is its position in the
        // chain, which the knobs use as their FX index.
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(synthTrack, "VST3: SimGain", false, -1), 0);
        extension = std::make_unique<Extension>();
        // The page is attached only after construction, so scripts are recorded from here on.
        extension->pageUpdates.webView = &page;
        // A ValueTree is a handle to shared data, so setting a property on this slot edits the
        // extension's own tree and fires its listeners. The tests rely on the extension having
        // made this slot and selected it.
        slot = extension->rootTree.getChildWithName(IDs::Slots).getChild(0);
    }

    // The extension goes first, while the page, the simulated project and the slot handle still
    // exist.
    ~TreeListeners() override { extension.reset(); }

    Extension& ext() { return *extension; }
    ParamLinkManager& graph() { return extension->paramLinkManager; }

    // A knob node as the editing operations add it, through the undo manager.
    juce::ValueTree addKnob(int number, int fx, int param, double base = 0.0, int track = 1)
    {
        // The type name carries the knob's number, and link entries point at a knob by repeating
        // that name, such as "Param1". The properties are set without the undo manager because the
        // node is not in a tree yet, so the append is the first thing recorded.
        juce::ValueTree knob{"Param" + juce::String(number)};
        knob.setProperty(IDs::Track, track, nullptr);
        knob.setProperty(IDs::FX, fx, nullptr);
        knob.setProperty(IDs::Param, param, nullptr);
        knob.setProperty(IDs::BaseValue, base, nullptr);
        // Each knob gets an undo step of its own. The macro and entry helpers open none, so what
        // they add joins the step that is open at the time.
        ext().undoManager.beginNewTransaction();
        ext().paramsTree.appendChild(knob, &ext().undoManager);
        return knob;
    }

    // The theme "sunset" differs from the themes the tests give the slot, so a test can tell
    // whether a node took its theme from a macro or from the slot.
    juce::ValueTree addMacro(int number)
    {
        juce::ValueTree macro{"Macro" + juce::String(number)};
        macro.setProperty(IDs::id, state_trees::newId("macro-"), nullptr);
        macro.setProperty(IDs::theme, "sunset", nullptr);
        ext().macrosTree.appendChild(macro, &ext().undoManager);
        return macro;
    }

    // The target type is the type name of the node the entry points at, and the id names the link.
    // Entries that share an id are several targets of one link.
    juce::ValueTree addEntry(juce::ValueTree source, const juce::String& targetType,
                             const juce::String& id, int x = 0, int y = 0)
    {
        juce::ValueTree entry{targetType};
        entry.setProperty(IDs::id, id, nullptr);
        entry.setProperty(IDs::X, x, nullptr);
        entry.setProperty(IDs::Y, y, nullptr);
        source.appendChild(entry, &ext().undoManager);
        return entry;
    }

    // Reads the parameter back from the simulated project, which shows what a probe left behind.
    double gainParam() { return ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 0); }

    TemporaryFolder resource;
    // Needs the folder's path when it is constructed, so the folder must stay declared above it.
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* hostTrack = nullptr;
    MediaTrack* synthTrack = nullptr;
    RecordingWebView page;
    std::unique_ptr<Extension> extension;
    juce::ValueTree slot;
};

TEST_F(TreeListeners, ANewKnobGetsAnIdTheSelectedSlotItsThemeAndIsListedForTheRebuild)
{
    slot.setProperty(IDs::theme, "neon", nullptr);
    // Cleared so that a true value afterwards can only come from the knob added next.
    graph().needsRebuild = false;
    const auto knob = addKnob(1, 0, 0);

    const auto id = knob[IDs::id].toString();
    // 5 characters of prefix and 32 hex digits make the 37.
    EXPECT_TRUE(id.startsWith("knob-") && id.substring(5).containsOnly("0123456789abcdef") &&
                id.length() == 37)
        << id;
    EXPECT_EQ(knob[IDs::selected_slot], ext().rootTree[IDs::selected_slot]);
    EXPECT_EQ(knob[IDs::theme].toString(), "neon");
    EXPECT_TRUE(graph().needsRebuild);
    EXPECT_TRUE(graph().addedParamIds.contains(id));

    // A slot without a theme of its own: the root's.
    slot.removeProperty(IDs::theme, nullptr);
    EXPECT_EQ(addKnob(2, 0, 1)[IDs::theme].toString(), "cyberpunk");
}

TEST_F(TreeListeners, ATrackLevelKnobGetsTheRangeOfItsKind)
{
    // An FX index of -1 marks a track-level knob, and its Param then holds the kind. Kinds 2 to 5
    // have ranges; 1 and 6 lie just outside and must get neither end.
    const struct
    {
        int kind;
        bool ranged;
        double min, max;
    } cases[] = {{2, true, 0.0, 4.0},  {3, true, -1.0, 1.0}, {4, true, 0.0, 4.0},
                 {5, true, -1.0, 1.0}, {1, false, 0, 0},     {6, false, 0, 0}};
    int number = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const auto knob = addKnob(number++, -1, c.kind);
        EXPECT_EQ(knob.hasProperty(IDs::UserMin), c.ranged);
        EXPECT_EQ(knob.hasProperty(IDs::UserMax), c.ranged);
        if (c.ranged)
        {
            // The type is checked as well, because the casts below would also accept an integer or
            // a numeric string.
            EXPECT_TRUE(knob[IDs::UserMin].isDouble());
            EXPECT_DOUBLE_EQ((double)knob[IDs::UserMin], c.min);
            EXPECT_DOUBLE_EQ((double)knob[IDs::UserMax], c.max);
        }
    }
}

TEST_F(TreeListeners, AnFxKnobIsProbedThroughItsFormattedValuesAndLeftAtItsBase)
{
    // SimGain's gain reads "-60.0 dB" at 0 and "12.0 dB" at 1.
    const auto gain = addKnob(1, 0, 0, 0.3);
    EXPECT_DOUBLE_EQ((double)gain[IDs::UserMin], -60.0);
    EXPECT_DOUBLE_EQ((double)gain[IDs::UserMax], 12.0);
    // Probing moves the parameter, so it must be put back to the base. The base passes through a
    // float on the way, and 0.3f is about 0.300000012, too far from 0.3 for this comparison.
    EXPECT_DOUBLE_EQ(gainParam(), (double)0.3f);

    // Its Bypass reads "Off" and "On": no number, no range.
    EXPECT_FALSE(addKnob(2, 0, 2)[IDs::UserMin].isDouble());

    // A take FX is probed on its take; a missing item or track probes nothing.
    MediaItem* item = sim.addItem(synthTrack);
    sim.addTakeFx(sim.addTake(item, "Take"), "VST3: SimGain");
    juce::ValueTree takeKnob{"Param3"};
    // Item and Take, on top of the usual three properties, are what make this a knob on a take's
    // FX: take 0 of item 0 on track 1.
    for (auto [name, value] :
         {std::pair{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 0}, {IDs::Item, 0}, {IDs::Take, 0}})
        takeKnob.setProperty(name, value, nullptr);
    ext().paramsTree.appendChild(takeKnob, &ext().undoManager);
    EXPECT_DOUBLE_EQ((double)takeKnob[IDs::UserMin], -60.0);

    auto missing = takeKnob.createCopy();
    missing.setProperty(IDs::Item, 5, nullptr);
    // The copy carries the range the first probe wrote. It has to go, or the check below would
    // find that one.
    missing.removeProperty(IDs::UserMin, nullptr);
    missing.removeProperty(IDs::UserMax, nullptr);
    ext().paramsTree.appendChild(missing, &ext().undoManager);
    EXPECT_FALSE(missing.hasProperty(IDs::UserMin));
    // The project has only two tracks, so track 7 does not exist.
    EXPECT_FALSE(addKnob(5, 0, 0, 0.0, 7).hasProperty(IDs::UserMin));
}

TEST(KnobValueRange, LeadingNumbers)
{
    // Leading blanks and a sign are accepted, and reading stops where the number ends: "2e dB"
    // gives 2 because its exponent has no digits, and "0x10" gives 0 because it stops at the x.
    // Text without a number gives 0, and so does one too large for a double, such as 1e999. The
    // exponent 4294967296 is 2 to the 32nd, which would wrap to 0 in 32 bits and wrongly give 2.
    const std::pair<const char*, double> cases[] = {{"-60.0 dB", -60.0},
                                                    {"  12.5 Hz", 12.5},
                                                    {"\t+3", 3.0},
                                                    {".5x", 0.5},
                                                    {"1e3 Hz", 1000.0},
                                                    {"2e dB", 2.0},
                                                    {"Off", 0.0},
                                                    {"", 0.0},
                                                    {"- 5", 0.0},
                                                    {"1e999", 0.0},
                                                    {"inf", 0.0},
                                                    {"0x10", 0.0},
                                                    {"2e4294967296 Hz", 0.0},
                                                    {"-1e-99999999999 dB", 0.0}};
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), number) << text;
}

// Undo brings a knob back as it was: its identity, and the value range it
// had (here one of its own, which the probe would not give, with no upper
// end), without probing its parameter again.
TEST_F(TreeListeners, UndoingAKnobsDeletionBringsItBackWithItsIdentityAndItsOwnRange)
{
    slot.setProperty(IDs::theme, "neon", nullptr);
    auto knob = addKnob(1, 0, 0, 0.25);
    const auto id = knob[IDs::id];
    // Both range edits bypass the undo manager, so undo has no record of them and can only bring
    // back the node as it was when removed.
    knob.setProperty(IDs::UserMin, -30.0, nullptr);
    knob.removeProperty(IDs::UserMax, nullptr);
    // Without a step of its own, the removal would join the one that added the knob, and a single
    // undo would take back both.
    ext().undoManager.beginNewTransaction();
    ext().paramsTree.removeChild(knob, &ext().undoManager);
    EXPECT_TRUE(graph().removedParamIds.contains(id.toString()));

    graph().addedParamIds.clear();
    // The slot's theme and the parameter now differ from what the knob was created with. A
    // listener that treated the returning knob as new would give it "other" and move the parameter
    // off 0.9.
    slot.setProperty(IDs::theme, "other", nullptr);
    ReaperApi::TrackFX_SetParamNormalized(synthTrack, 0, 0, 0.9);
    ASSERT_TRUE(ext().undoManager.undo());

    const auto back = ext().paramsTree.getChild(0);
    EXPECT_EQ(back[IDs::id], id);
    EXPECT_EQ(back[IDs::theme].toString(), "neon");
    EXPECT_EQ(back[IDs::selected_slot], ext().rootTree[IDs::selected_slot]);
    EXPECT_TRUE(graph().addedParamIds.contains(id.toString()));
    EXPECT_DOUBLE_EQ((double)back[IDs::UserMin], -30.0);
    EXPECT_FALSE(back.hasProperty(IDs::UserMax));
    EXPECT_NEAR(gainParam(), 0.9, 1e-6) << "not probed: the graph writes the base";
}

TEST_F(TreeListeners, DeletingAKnobRemovesOrUnassignsTheEntriesThatPointAtIt)
{
    addKnob(1, 0, 0);
    const auto keptKnob = addKnob(2, 0, 1);
    // Two links are set up: one with entries for both knobs, which can lose one and live on, and
    // one whose only entry points at the deleted knob.
    auto shared = addMacro(1);
    const auto sharedId = state_trees::newId("control-");
    addEntry(shared, "Param1", sharedId);
    addEntry(shared, "Param2", sharedId);
    auto only = addMacro(2);
    // Neighbours on both sides of the entry make its place among the children visible afterwards.
    only.appendChild(juce::ValueTree{IDs::Props}, nullptr);
    const auto onlyId = state_trees::newId("control-");
    auto onlyEntry = addEntry(only, "Param1", onlyId);
    onlyEntry.setProperty(IDs::ModDepth, 0.3, nullptr);
    onlyEntry.setProperty(IDs::Text, "to gain", nullptr);
    onlyEntry.setProperty(IDs::destProp, "freeRate", nullptr);
    only.appendChild(juce::ValueTree{"Extra"}, nullptr);
    ext().refreshRequested = false;

    // Read before the removal, since child 0 is the other knob afterwards.
    const auto knobId = ext().paramsTree.getChild(0)[IDs::id].toString();
    ext().paramsTree.removeChild(0, &ext().undoManager);

    ASSERT_EQ(shared.getNumChildren(), 1) << "the link keeps its other entry";
    EXPECT_EQ(shared.getChild(0).getType().toString(), "Param2");
    EXPECT_EQ(shared.getChild(0)[IDs::id].toString(), sharedId);

    // Still three children, but in the order Props, Extra, UnAssigned: the old entry is gone and
    // its replacement sits at the end. It keeps the link's id and depth, its text is blanked
    // rather than removed, and the target property is dropped.
    ASSERT_EQ(only.getNumChildren(), 3);
    const auto unassigned = only.getChild(2);
    EXPECT_EQ(unassigned.getType().toString(), "UnAssigned");
    EXPECT_EQ(unassigned[IDs::id].toString(), onlyId);
    EXPECT_DOUBLE_EQ((double)unassigned[IDs::ModDepth], 0.3);
    EXPECT_TRUE(unassigned.hasProperty(IDs::Text));
    EXPECT_EQ(unassigned[IDs::Text].toString(), "");
    EXPECT_FALSE(unassigned.hasProperty(IDs::destProp));

    EXPECT_TRUE(ext().refreshRequested);
    EXPECT_TRUE(graph().removedParamIds.contains(knobId));
    EXPECT_TRUE(keptKnob.getParent().isValid());
}

TEST_F(TreeListeners, CurvePointsChangeNothing)
{
    auto lfo = juce::ValueTree{"LFO1"};
    lfo.setProperty(IDs::id, state_trees::newId("lfo-"), nullptr);
    lfo.appendChild(juce::ValueTree{IDs::Props}, nullptr);
    ext().macrosTree.appendChild(lfo, nullptr);
    // Adding the LFO may itself ask for a rebuild, so the flag is cleared only after that.
    graph().needsRebuild = false;
    auto props = lfo.getChildWithName(IDs::Props);
    props.appendChild(juce::ValueTree{"Anchor1"}, &ext().undoManager);
    props.removeChild(0, &ext().undoManager);
    EXPECT_FALSE(graph().needsRebuild);
}

TEST_F(TreeListeners, NewMacroNodesAreListedAndAnnouncedUnlessThePageIsApplyingAChange)
{
    const auto macro = addMacro(1);
    EXPECT_EQ(macro[IDs::selected_slot], ext().rootTree[IDs::selected_slot]);
    EXPECT_TRUE(graph().addedMacroIds.contains(macro[IDs::id].toString()));
    EXPECT_EQ(page.scriptsWith("handleNodeAdded").size(), 1);

    // An entry without a target is announced, never listed.
    juce::ValueTree unassigned{"UnAssigned"};
    unassigned.setProperty(IDs::id, state_trees::newId("control-"), nullptr);
    ext().macrosTree.appendChild(unassigned, &ext().undoManager);
    EXPECT_FALSE(graph().addedMacroIds.contains(unassigned[IDs::id].toString()));
    EXPECT_EQ(page.scriptsWith("handleNodeAdded").size(), 2);

    // A macro whose slot does not exist is not listed.
    ext().rootTree.setProperty(IDs::selected_slot, "slot-gone", nullptr);
    EXPECT_FALSE(graph().addedMacroIds.contains(addMacro(2)[IDs::id].toString()));

    page.scripts.clear();
    ext().rootTree.setProperty(IDs::selected_slot, slot[IDs::id], nullptr);
    // While the guard is set nothing is sent to the page and the knob gets no theme. Ids, the
    // selected slot and the lists for the graph are still filled in, because the native side needs
    // them either way.
    page.structuralChangeGuard = true;
    const auto guarded = addMacro(3);
    const auto knob = addKnob(1, 0, 0);
    EXPECT_TRUE(knob[IDs::id].toString().startsWith("knob-"));
    EXPECT_EQ(knob[IDs::selected_slot], slot[IDs::id]);
    EXPECT_FALSE(knob.hasProperty(IDs::theme));
    EXPECT_TRUE(graph().addedMacroIds.contains(guarded[IDs::id].toString()));
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(TreeListeners, AnEntryPlacesTheKnobItPointsAtWhenTheKnobWasNeverPlaced)
{
    const auto knob = addKnob(1, 0, 0);
    auto placed = addKnob(2, 0, 1);
    // Having a position is what marks this knob as placed.
    placed.setProperty(IDs::X, 1000, nullptr);
    placed.setProperty(IDs::Y, 1000, nullptr);
    auto macro = addMacro(1);
    page.scripts.clear();

    // Opens the step that both entries below and the first knob's placement share, so the one undo
    // at the end reverts them together.
    ext().undoManager.beginNewTransaction();
    const auto entry = addEntry(macro, "Param1", state_trees::newId("control-"), 430, 215);
    EXPECT_EQ(entry[IDs::theme].toString(), "sunset");
    EXPECT_EQ(entry[IDs::selected_slot], ext().rootTree[IDs::selected_slot]);
    EXPECT_EQ(knob[IDs::theme].toString(), "sunset");
    // 630 snaps to 600. Y gets no offset: 215 snaps to 200, where 415 would have given 400.
    EXPECT_EQ((int)knob[IDs::X], 600) << "430 + 200, snapped to the grid of 200";
    EXPECT_EQ((int)knob[IDs::Y], 200);
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(page.scripts[0].contains(knob[IDs::id].toString()));

    addEntry(macro, "Param2", state_trees::newId("control-"));
    EXPECT_EQ((int)placed[IDs::X], 1000) << "a placed knob stays where it is";

    // The placement is one undo step with the entry's own change.
    ASSERT_TRUE(ext().undoManager.undo());
    // Checks for the property itself, because a missing X would also read as 0 when cast to int.
    EXPECT_FALSE(knob.hasProperty(IDs::X));
    EXPECT_FALSE(entry.getParent().isValid());
}

TEST_F(TreeListeners, RangeAndRateEditsReachThePage)
{
    auto macro = addMacro(1);
    auto knob = addKnob(1, 0, 0);
    page.scripts.clear();

    knob.setProperty(IDs::Min, 0.1, &ext().undoManager);
    EXPECT_TRUE(page.scripts.isEmpty()) << "a knob's range stays native";

    macro.setProperty(IDs::Min, 0.1, &ext().undoManager);
    macro.setProperty(IDs::Max, 0.9, &ext().undoManager);
    juce::ValueTree props{IDs::Props};
    macro.appendChild(props, nullptr);
    props.setProperty(IDs::rate, "1/4", &ext().undoManager);
    // One script each for Min, Max and the rate; appending the empty Props node sends nothing.
    ASSERT_EQ(page.scripts.size(), 3);

    const auto result = page_script::run(page.scripts);
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    ASSERT_EQ(result["calls"].size(), 3) << juce::JSON::toString(result["errors"]);
    // The second call is the one checked, since both ends are set by then. Its argument holds JSON
    // as text, so it is parsed once more.
    const auto range = juce::JSON::parse(result["calls"][1]["args"][0]["text"].toString());
    EXPECT_EQ(result["calls"][1]["fn"].toString(), "setRangeMinMax");
    EXPECT_EQ(range["id"].toString(), macro[IDs::id].toString());
    EXPECT_DOUBLE_EQ((double)range["rangeMin"], 0.1);
    EXPECT_DOUBLE_EQ((double)range["rangeMax"], 0.9);
    EXPECT_EQ(result["calls"][2]["fn"].toString(), "setLfoRate");
    const auto rate = juce::JSON::parse(result["calls"][2]["args"][0]["text"].toString());
    EXPECT_EQ(rate["rate"].toString(), "1/4");
    EXPECT_EQ(rate["id"].toString(), macro[IDs::id].toString())
        << "the node whose Props hold the rate";

    page.scripts.clear();
    page.structuralChangeGuard = true;
    macro.setProperty(IDs::Min, 0.2, &ext().undoManager);
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(TreeListeners, RateAndMorphReachTheRunningModulator)
{
    juce::ValueTree lfo{"LFO1"};
    lfo.setProperty(IDs::id, state_trees::newId("lfo-"), nullptr);
    juce::ValueTree props{IDs::Props};
    lfo.appendChild(props, nullptr);
    ext().macrosTree.appendChild(lfo, &ext().undoManager);
    // The LFO must already be in the tree, because the modulator is handed only its id and the
    // root tree.
    auto* modulator = ext().modulatorNodes.add(
        new ModulatorNode(lfo[IDs::id].toString(), ext().rootTree, &ext().modulationEngine));
    ASSERT_NE(modulator->state, nullptr);

    props.setProperty(IDs::freeRate, 0.5, &ext().undoManager);
    // 0.0625 is 0.5 to the fourth power, which makes 0.9375 Hz. The node and its running state
    // must both have it.
    EXPECT_DOUBLE_EQ(modulator->rateHz, 15.0 * 0.0625);
    EXPECT_DOUBLE_EQ(modulator->state->rateHz, 15.0 * 0.0625);
    // A rate no float holds runs exactly as a restore reads it from the tree.
    props.setProperty(IDs::freeRate, 0.92, &ext().undoManager);
    // The expected rate is computed from the double 0.92, so a detour through float anywhere on
    // the way would show.
    EXPECT_DOUBLE_EQ(modulator->state->rateHz, freeRateToHz(0.92));
    props.setProperty(IDs::morphValue, 0.3, &ext().undoManager);
    EXPECT_FLOAT_EQ(modulator->morphValue, 0.3f);

    // An undone rate reaches the page as the rate of the LFO that holds it.
    props.setProperty(IDs::rate, "1/4", &ext().undoManager);
    // Separates the two rates, so that undo returns to "1/4" and not to an LFO without a rate.
    ext().undoManager.beginNewTransaction();
    props.setProperty(IDs::rate, "1/8", &ext().undoManager);
    page.scripts.clear();
    ASSERT_TRUE(ext().undoManager.undo());
    const auto result = page_script::run(page.scripts);
    ASSERT_EQ(result["calls"].size(), 1) << juce::JSON::toString(result["errors"]);
    EXPECT_EQ(result["calls"][0]["fn"].toString(), "setLfoRate");
    const auto rate = juce::JSON::parse(result["calls"][0]["args"][0]["text"].toString());
    EXPECT_EQ(rate["id"].toString(), lfo[IDs::id].toString());
    EXPECT_EQ(rate["rate"].toString(), "1/4");
}

TEST_F(TreeListeners, RenamingASlotRenamesItsOwnTrackWhereverItIs)
{
    MediaTrack* slotTrack = sim.addTrack("Old name"); // not right below the host track
    // The slot finds its track by this GUID. Synth is the track right below the host, so a lookup
    // by position would rename that one instead.
    slot.setProperty("TrackGUID", trackGuidHex(slotTrack), nullptr);

    slot.setProperty(IDs::Name, "Drums", &ext().undoManager);
    EXPECT_EQ(readTrackName(slotTrack), "Drums");
    EXPECT_EQ(readTrackName(synthTrack), "Synth");

    const auto longName = juce::String::repeatedString("x", 300);
    slot.setProperty(IDs::Name, longName, &ext().undoManager);
    // Of the 300 characters, the first 255 are kept.
    EXPECT_EQ(readTrackName(slotTrack), longName.substring(0, 255));

    // A slot without a track renames nothing.
    slot.setProperty("TrackGUID", "", nullptr);
    slot.setProperty(IDs::Name, "Keys", &ext().undoManager);
    EXPECT_EQ(readTrackName(slotTrack), longName.substring(0, 255));
    EXPECT_EQ(readTrackName(synthTrack), "Synth");
}
