// What the running graph and REAPER's project hold after the page's edits,
// their undo and redo and the timer ticks that follow: knobs that go leave
// their parameter at its base, links that lose their source stay links, and
// the modulators run on after a slot's undo reloads the state. The audio
// passes run on the test's thread between the ticks.

#include "support/PageEventProject.h"

#include "modulation/carriers/CarrierSliders.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/realtime/AudioBlockEvaluation.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/realtime/ModulatorState.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"
#include "support/VarObject.h"

#include <cmath>
#include <utility>

namespace
{
using test_support::object;

constexpr int blockSize = 512;
constexpr double knobBase = 0.125;
} // namespace

// "Synth" with its filter, "Host" with the plug-in and "Slot1" below it; the
// transport plays, and each audio pass of the test moves it on.
class LiveGraph : public PageEventProject
{
protected:
    LiveGraph()
    {
        addHostAndSlot();
        addSynthAndBus();
        // As the instance's start does.
        extension.paramLinkManager.setTree(extension.rootTree);
        // A refresh gives new slots their tracks.
        page.onRefresh = [this]
        {
            extension.scanProject();
            extension.ensureSlotTracks();
        };
    }

    // A macro of the slot at `value`.
    juce::ValueTree addMacro(const juce::String& id, double value)
    {
        auto node = addNode("Macro" + juce::String(++sources), id);
        node.setProperty(IDs::Value, value, nullptr);
        return node;
    }
    // A free-running LFO of the slot: a rising ramp at about 6 Hz.
    juce::ValueTree addLfo(const juce::String& id)
    {
        auto node = state_trees::sourceNode("LFO" + juce::String(++sources), id, slot[IDs::id]);
        node.appendChild(state_trees::modulatorProps(false,
                                                     {{IDs::mode, "FREE"}, {IDs::freeRate, 0.8}},
                                                     {{0.0, 0.0}, {1.0, 1.0}}),
                         nullptr);
        extension.macrosTree.appendChild(node, nullptr);
        return node;
    }
    // An envelope of the slot: delay 0.1, attack 0.2, hold 0.2, decay 0.2,
    // sustain 0.6, release 0.3.
    juce::ValueTree addEnvelope(const juce::String& id)
    {
        auto node = state_trees::sourceNode("LFO" + juce::String(++sources), id, slot[IDs::id]);
        node.appendChild(
            state_trees::modulatorProps(
                true, {}, {{0.1, 0.0}, {0.3, 1.0}, {0.5, 1.0}, {0.7, 0.6}, {1.0, 0.0}}, 0),
            nullptr);
        extension.macrosTree.appendChild(node, nullptr);
        return node;
    }
    // A knob on the filter's cutoff (base 0.125) that `source` modulates at
    // `depth`.
    juce::ValueTree addLinkedKnob(juce::ValueTree source, double depth)
    {
        auto knob = addKnob("knob-cutoff", 0, 1);
        extension.paramLinkManager.addedParamIds.add("knob-cutoff");
        source.appendChild(state_trees::link(knob, "control-" + juce::Uuid().toString(), depth),
                           nullptr);
        return knob;
    }

    // A knob on the synth's FX `fx` parameter `param` (for -1 the kind: 2
    // its volume), base 0.125, as a step of its own, as the canvas menu adds
    // it.
    juce::ValueTree addKnobAsAStep(int fx, int param)
    {
        juce::ValueTree knob("Param" + juce::String(++knobs));
        knob.setProperty(IDs::Track, indexOf(synth), nullptr);
        knob.setProperty(IDs::FX, fx, nullptr);
        knob.setProperty(IDs::Param, param, nullptr);
        knob.setProperty(IDs::BaseValue, knobBase, nullptr);
        undoManager.beginNewTransaction("Add Knob");
        extension.paramsTree.appendChild(knob, &undoManager);
        return knob;
    }

    // A knob on the synth's cutoff (base 0.125) as a step of its own, as the
    // canvas menu adds it, that `source` modulates at `depth`.
    juce::ValueTree addCutoffKnobAsAStep(juce::ValueTree source, double depth)
    {
        auto knob = addKnobAsAStep(0, 1);
        source.appendChild(state_trees::link(knob, "control-" + juce::Uuid().toString(), depth),
                           nullptr);
        return knob;
    }

    // `blocks` audio passes while the transport plays, then one timer tick.
    void play(int blocks = 4)
    {
        auto& engine = extension.modulationEngine;
        engine.sampleRate = 48000.0;
        for (int i = 0; i < blocks; ++i)
        {
            engine.isPlaying = playing;
            engine.ppqPosition = ppq;
            ppq += blockSize / 48000.0 * 2.0; // 120 bpm
            evaluateAudioBlock(engine, extension.paramLinkManager, blockSize);
        }
        extension.timerTick();
    }

    double cutoff() const { return ReaperApi::TrackFX_GetParamNormalized(synth, 0, 1); }
    int slotFxCount() const { return ReaperApi::TrackFX_GetCount(slotTrack); }

    bool hasModulator(const juce::String& id) const { return modulator(id) != nullptr; }
    ModulatorNode* modulator(const juce::String& id) const
    {
        for (auto* node : extension.modulatorNodes)
            if (node->id == id)
                return node;
        return nullptr;
    }

    // A gesture on a setting in the LFO or envelope editor: one undo step.
    void lfoGesture(const juce::String& id, const char* prop, const juce::var& val)
    {
        const auto edit = object({{"parentId", id}, {"nodeType", "lfo"}});
        send("PARAM_EDIT_STARTED", edit);
        send("LFO_PROP_CHANGED", object({{"nodeId", id}, {"prop", prop}, {"val", val}}));
        send("PARAM_EDIT_ENDED", edit);
    }

    double ppq = 0.0;
    bool playing = true;
    int sources = 1; // "Macro1" is the fixture's
};

// Whichever way a modulated knob leaves the tree, the next tick writes its
// base back into its parameter, as taking its last link away does.
enum class KnobGoes
{
    deleted,
    creationUndone,
    deletionRedone,
    canvasCleared,
};

class KnobRemoval : public LiveGraph, public testing::WithParamInterface<KnobGoes>
{
protected:
    // The modulated knob "knob-cutoff" leaves the tree the test's way.
    void removeKnob()
    {
        switch (GetParam())
        {
        case KnobGoes::deleted:
            deleteKnob();
            break;
        case KnobGoes::creationUndone:
            send("REQUEST_UNDO", object({}));
            break;
        case KnobGoes::deletionRedone:
            deleteKnob();
            play();
            send("REQUEST_UNDO", object({}));
            play();
            play(); // the rebuild ends the tick; the next blocks see the knob
            EXPECT_NEAR(cutoff(), knobBase + 0.4, 1e-6) << "modulated again after the undo";
            send("REQUEST_REDO", object({}));
            break;
        case KnobGoes::canvasCleared:
            send("CLEAR_CANVAS", object({}));
            break;
        }
    }

    void deleteKnob()
    {
        send("REQUEST_DELETE_ITEMS",
             object({{"nodes", juce::Array<juce::var>{object({{"id", "knob-cutoff"}})}}}));
    }
};

TEST_P(KnobRemoval, LeavesItsParameterAtItsBase)
{
    auto knob = addCutoffKnobAsAStep(addMacro("macro-2", 0.8), 0.5);
    knob.setProperty("id", "knob-cutoff", nullptr);
    extension.paramLinkManager.addedParamIds.add("knob-cutoff");
    play();
    play();
    ASSERT_NEAR(cutoff(), knobBase + 0.4, 1e-6) << "the macro modulates the cutoff";

    removeKnob();
    play();

    EXPECT_FALSE(extension.paramsTree.getChildWithProperty("id", "knob-cutoff").isValid());
    EXPECT_NEAR(cutoff(), knobBase, 1e-6);
}

// In mapping mode, with the cutoff the parameter touched last: the base
// written back is the instance's own write, not a touch, so no knob maps
// the cutoff anew (an undo of the capture, or a delete, would not hold).
TEST_P(KnobRemoval, InMappingModeTheBaseWrittenBackIsNotMappedAgain)
{
    auto source = addMacro("macro-2", 0.8);
    sim.touchParam(synth, 0, 1);
    send("MACRO_MAP_CHANGED", object({{"macroId", "macro-2"}}));
    ASSERT_TRUE(extension.parameterCapture.isMapping());
    auto knob = addCutoffKnobAsAStep(source, 0.5);
    knob.setProperty("id", "knob-cutoff", nullptr);
    extension.paramLinkManager.addedParamIds.add("knob-cutoff");
    play();
    play();
    ASSERT_NEAR(cutoff(), knobBase + 0.4, 1e-6) << "the macro modulates the cutoff";

    removeKnob();
    play();
    play();

    EXPECT_EQ(extension.paramsTree.getNumChildren(), 0);
    EXPECT_NEAR(cutoff(), knobBase, 1e-6);

    // A touch of the user's own is still mapped, while the macro stays.
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.6);
    sim.touchParam(synth, 0, 1);
    play();
    EXPECT_EQ(extension.paramsTree.getNumChildren(), GetParam() == KnobGoes::canvasCleared ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, KnobRemoval,
                         testing::Values(KnobGoes::deleted, KnobGoes::creationUndone,
                                         KnobGoes::deletionRedone, KnobGoes::canvasCleared));

// A link that drives an LFO's property and loses its source (the source is
// deleted, or the edge from it is cut) moves to the top of "Macros" with its
// target's type ("LFO…"), and stays a link: no carrier, no modulator, no
// track or effect of its own, in the tree or in REAPER.
class LinkLosingItsSource : public LiveGraph, public testing::WithParamInterface<bool>
{
};

TEST_P(LinkLosingItsSource, IsNeverTakenForAnLfo)
{
    const bool cutTheEdge = GetParam();
    auto source = addMacro("macro-2", 0.5);
    addLfo("lfo-3");
    play();
    send("DIRECT_KNOB_CONNECTION",
         object({{"sourceId", "macro-2"}, {"targetId", "lfo-3"}, {"targetHandle", "morph"}}));
    play();
    ASSERT_EQ(source.getNumChildren(), 1);
    const auto linkId = source.getChild(0)[IDs::id].toString();
    const int fxBefore = slotFxCount();

    if (cutTheEdge)
        send("REQUEST_DELETE_ITEMS", object({{"source", "macro-2"}, {"target", linkId}}));
    else
        send("REQUEST_DELETE_ITEMS",
             object({{"nodes", juce::Array<juce::var>{object({{"id", "macro-2"}})}}}));
    play();
    play();

    const auto moved = extension.macrosTree.getChildWithProperty(IDs::id, linkId);
    ASSERT_TRUE(moved.isValid());
    EXPECT_EQ(moved.getType().toString(), "LFO3");
    EXPECT_FALSE(moved.hasProperty(IDs::Track) || moved.hasProperty(IDs::FX));
    EXPECT_FALSE(hasModulator(linkId));
    EXPECT_EQ(findCarrier(extension.carriers, linkId), nullptr);
    EXPECT_EQ(extension.paramLinkManager.findBindingIndex(linkId), -1);
    EXPECT_EQ(slotFxCount(), fxBefore - (cutTheEdge ? 0 : 1)) << "only the source's carrier goes";
    EXPECT_TRUE(hasModulator("lfo-3"));
}

INSTANTIATE_TEST_SUITE_P(SourceDeletedOrEdgeCut, LinkLosingItsSource, testing::Bool());

// Undoing "Add Slot" reloads the state on the next tick; the LFO runs on
// afterwards: it moves its knob's parameter, and the page hears its position
// and the knob's values on every tick, as before.
TEST_F(LiveGraph, AfterUndoingAnAddedSlotTheLfoRunsAndThePageHearsItOnEveryTick)
{
    const auto lfoId = "lfo-" + juce::Uuid().toString();
    addLinkedKnob(addLfo(lfoId), 0.5);
    play();

    // What one tick with audio before it sends the page.
    const auto ticked = [this]
    {
        page.scripts.clear();
        const double before = cutoff();
        play();
        return std::make_pair(cutoff() != before,
                              page.scriptsWith("__LFO_POSITIONS__").size() == 1 &&
                                  page.scriptsWith("handleReaperParamChangeBatch").size() == 1);
    };
    EXPECT_EQ(ticked(), std::make_pair(true, true));

    send("ADD_SLOT", object({}));
    play();
    send("REQUEST_UNDO", object({}));
    play(); // the reload
    ASSERT_EQ(slot_tree::slotsOf(extension.rootTree).getNumChildren(), 1);

    EXPECT_TRUE(hasModulator(lfoId));
    const int node = extension.paramLinkManager.findBindingIndex(lfoId);
    ASSERT_GE(node, 0);
    EXPECT_EQ(extension.paramLinkManager.nodes[node]->modulatorState.get(),
              extension.modulationEngine.findState(lfoId));
    // (The knob's indices are found again once the deleted slot track is
    // out of the scan: it may stand for a tick.)
    int moved = 0;
    for (int tick = 0; tick < 3; ++tick)
    {
        const auto [knobMoved, pageHeard] = ticked();
        moved += knobMoved ? 1 : 0;
        EXPECT_TRUE(pageHeard) << "tick " << tick;
    }
    EXPECT_GE(moved, 2);
}

// Deleting a macro deletes its carrier from the slot track; undoing the
// delete gives it a new carrier, which takes the automation lane the old one
// held, and the macro and the other macro's carrier each keep their own
// effect.
TEST_F(LiveGraph, UndoingAMacrosDeleteGivesItsNewCarrierTheOldLane)
{
    auto first = addMacro("macro-2", 0.25);
    auto second = addMacro("macro-3", 0.75);
    play();
    const auto* firstCarrier = findCarrier(extension.carriers, "macro-2");
    ASSERT_NE(firstCarrier, nullptr);
    auto* lane = valueEnvelope(*firstCarrier, true);
    ASSERT_NE(lane, nullptr);
    addPoints(lane, 3);
    const auto points = chunkOf(lane).substr(chunkOf(lane).find("PT "));
    undoManager.clearUndoHistory();

    send("REQUEST_DELETE_ITEMS",
         object({{"nodes", juce::Array<juce::var>{object({{"id", "macro-2"}})}}}));
    play();
    ASSERT_EQ(findCarrier(extension.carriers, "macro-2"), nullptr);
    send("REQUEST_UNDO", object({}));
    play();
    play();

    const auto* carrier = findCarrier(extension.carriers, "macro-2");
    ASSERT_NE(carrier, nullptr);
    auto* restored = valueEnvelope(*carrier, false);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(chunkOf(restored).find(points), std::string::npos) << chunkOf(restored);

    // Each macro's node and tree name its own carrier's effect.
    for (const auto& [id, tree] : {std::pair{"macro-2", first}, std::pair{"macro-3", second}})
    {
        SCOPED_TRACE(id);
        const int fx = fxOf(*findCarrier(extension.carriers, id));
        const int binding = extension.paramLinkManager.findBindingIndex(id);
        ASSERT_GE(binding, 0);
        EXPECT_EQ(extension.paramLinkManager.nodes[binding]->destination.fxIndex, fx);
        EXPECT_EQ((int)tree[IDs::FX], fx);
    }
}

// A macro at 1.0 drives a setting of an LFO or envelope through one of its
// handles: the rate ("input"), the morph or the attack. Whatever makes the
// node read its settings from the tree again (an undone or redone setting,
// a preset) leaves the stored value in the running node for a moment; the
// next tick puts the modulation back, the macro standing still, as a
// restored instance runs it.
class DrivenSetting : public LiveGraph, public testing::WithParamInterface<const char*>
{
protected:
    DrivenSetting()
    {
        extension.presetsFolder = juce::File(resource.path()).getChildFile("Presets");
        // A refresh sends the document, which shows the stored setting: what
        // the page was sent before counts no more.
        page.onRefresh = [this, refresh = page.onRefresh]
        {
            page.scripts.clear();
            refresh();
        };
    }

    bool envelope() const { return juce::String(GetParam()) == "env-attack"; }

    // What the user meets of the setting: the running LFO's rate, the
    // running envelope's attack, or the morph the page shows (the last one
    // sent since the document, else the stored one).
    double observed() const
    {
        const auto handle = juce::String(GetParam());
        const auto* node = modulator(lfoId);
        if (node == nullptr)
            return -1.0;
        if (handle == "input")
            return node->state->rateHz.get();
        if (handle == "env-attack")
            return node->envAttack;
        for (int i = page.scripts.size(); --i >= 0;)
            if (page.scripts[i].contains("handleLfoPropUpdate") &&
                page.scripts[i].contains("morphValue"))
                return page.scripts[i].fromLastOccurrenceOf(":", false, false).getDoubleValue();
        return node->findProps()[IDs::morphValue];
    }

    const juce::String lfoId = "lfo-" + juce::Uuid().toString();
};

TEST_P(DrivenSetting, ComesBackOnTheTickAfterTheNodeReadsItsSettingsAgain)
{
    addMacro("macro-2", 1.0);
    if (envelope())
        addEnvelope(lfoId);
    else
        addLfo(lfoId);
    play();
    const double stored = observed();
    send("DIRECT_KNOB_CONNECTION",
         object({{"sourceId", "macro-2"}, {"targetId", lfoId}, {"targetHandle", GetParam()}}));
    play();
    play();
    const double modulated = observed();
    ASSERT_GT(std::abs(modulated - stored), 0.01) << "the macro drives the setting";

    const auto preset = object({{"nodeId", lfoId}, {"slotIndex", 0}, {"isEnv", envelope()}});
    send("SAVE_LFO_PRESET", preset);
    lfoGesture(lfoId, "oneshot", true);
    play();
    ASSERT_DOUBLE_EQ(observed(), modulated);

    const struct
    {
        const char* what;
        const char* event;
        juce::var payload;
    } reloads[] = {
        {"undo of a setting", "REQUEST_UNDO", object({})},
        {"redo of a setting", "REQUEST_REDO", object({})},
        {"a preset", "LFO_PRESET_CHANGED", preset},
    };
    for (const auto& reload : reloads)
    {
        SCOPED_TRACE(reload.what);
        send(reload.event, reload.payload);
        play();
        EXPECT_DOUBLE_EQ(observed(), modulated);
    }
    EXPECT_EQ((double)extension.macrosTree.getChildWithProperty(IDs::id, "macro-2")[IDs::Value],
              1.0);
}

INSTANTIATE_TEST_SUITE_P(RateMorphAndStage, DrivenSetting,
                         testing::Values("input", "morph", "env-attack"));

// A macro at 1.0 drives an envelope's attack, its offset written into the
// carrier's attack slider while the slot track reads; then the track is put
// in touch or latch mode, where the link's offset stays off the slider, and
// the link is cut or bypassed: the attack it gives back is the user's, and reaches
// the slider in those modes too, as a restore writes it there.
class StageGivenBack : public LiveGraph, public testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P(StageGivenBack, ReachesTheCarriersSliderInTouchAndLatchMode)
{
    auto macroNode = addMacro("macro-2", 1.0);
    const auto envId = "lfo-" + juce::Uuid().toString();
    addEnvelope(envId);
    play();
    send("DIRECT_KNOB_CONNECTION",
         object({{"sourceId", "macro-2"}, {"targetId", envId}, {"targetHandle", "env-attack"}}));
    play();
    play();
    const auto* carrier = findCarrier(extension.carriers, envId);
    ASSERT_NE(carrier, nullptr);
    const auto attackSlider = [&]
    {
        return ReaperApi::TrackFX_GetParamNormalized(slotTrack, fxOf(*carrier),
                                                     CarrierParam::envFirstStageValue + 1);
    };
    ASSERT_GT(attackSlider(), 0.21) << "the slider holds the link's offset";

    const auto [mode, bypass] = GetParam();
    ReaperApi::SetTrackAutomationMode(slotTrack, mode);
    play();
    const auto controlId = macroNode.getChild(0)[IDs::id];
    if (bypass)
        send("CONTROL_SETTING_CHANGED",
             object({{"id", controlId}, {"key", "Bypass"}, {"value", true}}));
    else
        send("REQUEST_DELETE_ITEMS", object({{"source", "macro-2"}, {"target", controlId}}));
    play();
    play();

    ASSERT_NE(modulator(envId), nullptr);
    EXPECT_NEAR(modulator(envId)->envAttack, 0.2f, 1e-6f);
    EXPECT_NEAR(attackSlider(), 0.2, 1e-6);
}

// The link cut, or bypassed, in touch and in latch mode.
INSTANTIATE_TEST_SUITE_P(TouchAndLatch, StageGivenBack,
                         testing::Combine(testing::Values(2, 4), testing::Bool()));

// A macro at 1.0 drives an LFO's rate, and the user edits the rate itself
// where the link's value stays what it was: a division of another row in
// the same column, or a free rate moved within the range the link holds at
// its top. The LFO runs the link's speed again on the next tick, as the link
// built anew (a restore, a rebuild) runs it, not the edited one unmodulated.
TEST_F(LiveGraph, ARateEditUnderARateLinkKeepsTheLinksSpeed)
{
    const struct
    {
        const char* what;
        const char* mode;
        const char* prop;
        juce::var before;
        juce::var after;
    } edits[] = {
        {"a division of another row", "SYNC", "rate", "Bar", "Bar D"},
        {"a free rate within the top", "FREE", "freeRate", 0.9, 0.95},
    };
    addMacro("macro-2", 1.0);
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.what);
        const auto lfoId = "lfo-" + juce::Uuid().toString();
        addLfo(lfoId);
        play();
        lfoGesture(lfoId, "mode", edit.mode);
        lfoGesture(lfoId, edit.prop, edit.before);
        send("DIRECT_KNOB_CONNECTION",
             object({{"sourceId", "macro-2"}, {"targetId", lfoId}, {"targetHandle", "input"}}));
        play();
        play();
        auto* node = modulator(lfoId);
        ASSERT_NE(node, nullptr);
        const auto speed = [node]
        { return node->synced ? node->state->barsPerCycle.get() : node->state->rateHz.get(); };
        const double modulated = speed();

        lfoGesture(lfoId, edit.prop, edit.after);
        const double unmodulated = speed();
        play();
        const double edited = speed();
        extension.paramLinkManager.needsRebuild = true;
        play();
        play();

        EXPECT_NE(edited, unmodulated) << "the link drives the speed";
        EXPECT_DOUBLE_EQ(edited, speed()) << "as the link built anew";
        if (edit.mode == juce::String("FREE"))
        {
            EXPECT_DOUBLE_EQ(edited, modulated) << "held at the top";
        }
    }
}

// An envelope's attack moved on its carrier in REAPER while the page's
// editor is not open: the curve points in the tree follow at once, without
// an undo step, so that what the tree holds runs the same stages; the curve
// the page sends back once it shows the new points changes nothing, and
// undoing the envelope's deletion brings it back with that attack.
TEST_F(LiveGraph, AnAttackMovedOnTheCarrierIsKeptInTheCurveOfTheTree)
{
    const auto envId = "lfo-" + juce::Uuid().toString();
    addEnvelope(envId);
    play();
    const auto* carrier = findCarrier(extension.carriers, envId);
    ASSERT_NE(carrier, nullptr);
    undoManager.clearUndoHistory();
    page.scripts.clear();

    ReaperApi::TrackFX_SetParamNormalized(slotTrack, fxOf(*carrier),
                                          CarrierParam::envFirstStageValue + 1, 0.3);
    play();
    auto* running = modulator(envId);
    ASSERT_NE(running, nullptr);
    EXPECT_NEAR(running->envAttack, 0.3f, 1e-6f);
    EXPECT_FALSE(undoManager.canUndo());
    {
        ModulationEngine spare;
        const ModulatorNode fromTree(envId, extension.rootTree.createCopy(), &spare);
        EXPECT_EQ(fromTree.getEnvelopeStages(), running->getEnvelopeStages());
        EXPECT_EQ(fromTree.state->sustainX.get(), running->state->sustainX.get());
        EXPECT_EQ(fromTree.state->endX.get(), running->state->endX.get());
    }

    const auto told = page.scriptsWith("envAnchorsUpdated");
    ASSERT_EQ(told.size(), 1);
    const auto anchors = juce::JSON::parse(told[0]
                                               .fromFirstOccurrenceOf("anchors: ", false, false)
                                               .upToLastOccurrenceOf(" } }", false, false));
    ASSERT_TRUE(anchors.isArray());
    const auto xml = extension.rootTree.toXmlString();
    send("LFO_SHAPE_UPDATE",
         object({{"nodeId", envId}, {"anchors", anchors}, {"isUndoCheckpoint", false}}));
    EXPECT_EQ(extension.rootTree.toXmlString(), xml) << "the page's answer changes nothing";
    EXPECT_FALSE(undoManager.canUndo());

    send("REQUEST_DELETE_ITEMS",
         object({{"nodes", juce::Array<juce::var>{object({{"id", envId}})}}}));
    play();
    ASSERT_FALSE(hasModulator(envId));
    send("REQUEST_UNDO", object({}));
    play();
    play();
    running = modulator(envId);
    ASSERT_NE(running, nullptr);
    EXPECT_NEAR(running->envAttack, 0.3f, 1e-6f);
    carrier = findCarrier(extension.carriers, envId);
    ASSERT_NE(carrier, nullptr);
    EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(slotTrack, fxOf(*carrier),
                                                      CarrierParam::envFirstStageValue + 1),
                0.3, 1e-6);
}

// A knob comes back by undo after the track list changed in REAPER: it
// lands on its own track and effect again, found by the identity it keeps,
// never on whatever its old indices name now (here always a track with the
// same effect, so that a wrong landing would move someone else's cutoff).
enum class TrackListChange
{
    trackInsertedAbove,
    trackAboveDeleted,
    trackMovedDown,
    effectInsertedBefore,
};

class KnobBroughtBack : public LiveGraph, public testing::WithParamInterface<TrackListChange>
{
protected:
    KnobBroughtBack()
    {
        // "Other" (a filter too) right above "Synth".
        ReaperApi::InsertTrackAtIndex(indexOf(synth), true);
        other = track(indexOf(synth) - 1);
        addFx(other, filterFx.toStdString());
    }

    // A knob on "Synth"'s cutoff, which the macro at 0.8 modulates at depth
    // 0.5.
    juce::ValueTree addModulatedCutoff()
    {
        auto knob = addCutoffKnobAsAStep(addMacro("macro-2", 0.8), 0.5);
        knobId = knob[IDs::id].toString();
        play();
        play();
        return knob;
    }

    void change(TrackListChange what)
    {
        switch (what)
        {
        case TrackListChange::trackInsertedAbove:
            ReaperApi::InsertTrackAtIndex(indexOf(synth), true);
            addFx(track(indexOf(synth) - 1), filterFx.toStdString());
            break;
        case TrackListChange::trackAboveDeleted:
            ReaperApi::DeleteTrack(other);
            other = nullptr;
            break;
        case TrackListChange::trackMovedDown:
            ReaperApi::SetOnlyTrackSelected(synth);
            ReaperApi::ReorderSelectedTracks(indexOf(bus) + 1, 0);
            ReaperApi::SetTrackSelected(synth, false);
            break;
        case TrackListChange::effectInsertedBefore:
            ReaperApi::TrackFX_AddByName(synth, gainFx.toRawUTF8(), false, -1000);
            break;
        }
    }

    juce::ValueTree knob() const { return extension.paramsTree.getChildWithProperty("id", knobId); }

    // Every filter's cutoff in the project but "Synth"'s first filter.
    std::vector<double> otherCutoffs() const
    {
        std::vector<double> values;
        for (int i = 0; i < trackCount(); ++i)
            for (int fx = 0; fx < ReaperApi::TrackFX_GetCount(track(i)); ++fx)
                if (fxNames(track(i))[(size_t)fx].find("SimFilter") != std::string::npos &&
                    !(track(i) == synth && fx == synthFilter()))
                    values.push_back(ReaperApi::TrackFX_GetParamNormalized(track(i), fx, 1));
        return values;
    }

    int synthFilter() const
    {
        const auto chain = fxNames(synth);
        for (size_t fx = 0; fx < chain.size(); ++fx)
            if (chain[fx].find("SimFilter") != std::string::npos)
                return (int)fx;
        return -1;
    }

    double synthCutoff() const
    {
        return ReaperApi::TrackFX_GetParamNormalized(synth, synthFilter(), 1);
    }

    // The knob stands on "Synth"'s filter, in the tree and in the running
    // graph, and the macro moves that cutoff and no other.
    void expectOnSynthsCutoff(const std::vector<double>& othersBefore)
    {
        const auto node = knob();
        ASSERT_TRUE(node.isValid()) << "the knob is back";
        EXPECT_EQ((int)node[IDs::Track], indexOf(synth));
        EXPECT_EQ((int)node[IDs::FX], synthFilter());
        EXPECT_EQ(node[IDs::TrackGUID].toString(), trackGuidHex(synth));
        EXPECT_EQ(node[IDs::FXGUID].toString(), trackFxGuidHex(synth, synthFilter()));
        EXPECT_NEAR(synthCutoff(), knobBase + 0.4, 1e-6) << "the macro moves its cutoff";
        EXPECT_EQ(otherCutoffs(), othersBefore) << "and no other";
    }

    juce::String knobId;
    MediaTrack* other = nullptr;
};

TEST_P(KnobBroughtBack, LandsOnItsOwnTrackAndEffect)
{
    addModulatedCutoff();
    ASSERT_NEAR(synthCutoff(), knobBase + 0.4, 1e-6);
    send("REQUEST_DELETE_ITEMS",
         object({{"nodes", juce::Array<juce::var>{object({{"id", knobId}})}}}));
    play();
    change(GetParam());
    play();
    const auto othersBefore = otherCutoffs();

    send("REQUEST_UNDO", object({}));
    play();
    play();
    expectOnSynthsCutoff(othersBefore);

    send("REQUEST_REDO", object({}));
    play();
    EXPECT_FALSE(knob().isValid());
    EXPECT_NEAR(synthCutoff(), knobBase, 1e-6);

    // Once more after the track list changes again.
    change(TrackListChange::trackInsertedAbove);
    play();
    send("REQUEST_UNDO", object({}));
    play();
    play();
    expectOnSynthsCutoff(otherCutoffs());
}

INSTANTIATE_TEST_SUITE_P(EveryChange, KnobBroughtBack,
                         testing::Values(TrackListChange::trackInsertedAbove,
                                         TrackListChange::trackAboveDeleted,
                                         TrackListChange::trackMovedDown,
                                         TrackListChange::effectInsertedBefore));

// "Clear Canvas" deletes the slot tracks and undo makes them again: the
// user's tracks move twice, and the knob comes back onto its own cutoff.
TEST_F(KnobBroughtBack, ComesBackAfterClearCanvasOntoItsOwnCutoff)
{
    addModulatedCutoff();
    const auto othersBefore = otherCutoffs();
    send("CLEAR_CANVAS", object({}));
    play();
    play();
    ASSERT_FALSE(knob().isValid());

    send("REQUEST_UNDO", object({}));
    for (int tick = 0; tick < 4; ++tick)
        play();
    expectOnSynthsCutoff(othersBefore);
}

// A knob added after "Clear Canvas" took the slot track (so its indices
// count one track less), then deleted: undos in one tick give the delete
// back, take the knob away again and give the clear canvas back, which makes
// the slot track anew. The knob never had a node; its base goes to its own
// cutoff, not to the cutoff its indices named before the tracks moved
// ("Other"'s).
TEST_F(KnobBroughtBack, BroughtBackAndTakenAwayInOneTickWritesOnlyItsOwnCutoff)
{
    addMacro("macro-2", 0.8);
    play();
    send("CLEAR_CANVAS", object({}));
    play();
    play();
    const auto othersBefore = otherCutoffs();
    knobId = addKnobAsAStep(0, 1)[IDs::id].toString();
    play();
    play();
    send("REQUEST_DELETE_ITEMS",
         object({{"nodes", juce::Array<juce::var>{object({{"id", knobId}})}}}));
    play();
    ASSERT_EQ(otherCutoffs(), othersBefore);

    for (int n = 0; n < 3; ++n)
        send("REQUEST_UNDO", object({}));
    for (int tick = 0; tick < 4; ++tick)
        play();
    EXPECT_FALSE(knob().isValid());
    EXPECT_EQ(otherCutoffs(), othersBefore) << "no other track's cutoff takes the knob's base";
}

// The knob's own track is deleted while the knob is out of the graph: undo
// gives it nothing to stand on, and it never takes what its indices name
// now; the next re-resolve drops it.
TEST_F(KnobBroughtBack, WhoseTrackIsGoneTakesNoOtherTrack)
{
    addModulatedCutoff();
    send("REQUEST_DELETE_ITEMS",
         object({{"nodes", juce::Array<juce::var>{object({{"id", knobId}})}}}));
    play();
    // "Bus" gets a filter at "Synth"'s index once "Synth" goes.
    addFx(bus, filterFx.toStdString());
    ReaperApi::DeleteTrack(synth);
    synth = nullptr;
    play();
    const double busCutoff = ReaperApi::TrackFX_GetParamNormalized(bus, 0, 1);

    send("REQUEST_UNDO", object({}));
    for (int tick = 0; tick < 3; ++tick)
        play();
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(bus, 0, 1), busCutoff);
    EXPECT_FALSE(knob().isValid());

    // The history that named the dropped knob's place goes with it: a redo
    // of the delete deletes no other knob.
    auto kept = addKnob("knob-bus-pan", -1, 3, indexOf(bus));
    play();
    send("REQUEST_REDO", object({}));
    play();
    EXPECT_TRUE(kept.getParent().isValid());
    send("REQUEST_UNDO", object({}));
    play();
    EXPECT_TRUE(kept.getParent().isValid());
}

// A state saved before knobs kept their identity: the knob is found by its
// indices, and keeps the identity of what they name from then on.
TEST_F(LiveGraph, AKnobWithoutIdentityIsFoundByItsIndicesAndKeepsOne)
{
    auto knob = addLinkedKnob(addMacro("macro-2", 0.8), 0.5);
    ASSERT_FALSE(knob.hasProperty(IDs::TrackGUID));
    play();
    play();
    EXPECT_NEAR(cutoff(), knobBase + 0.4, 1e-6);
    EXPECT_EQ(knob[IDs::TrackGUID].toString(), trackGuidHex(synth));
    EXPECT_EQ(knob[IDs::FXGUID].toString(), trackFxGuidHex(synth, 0));
}

// A value typed into a knob's value field is one undo step of its own, as a
// drag is: its undo gives back the knob's base and its parameter, the knob
// stays, and the step before it ("Add Knob") is still there to undo; its
// redo types it again.
TEST_F(LiveGraph, AValueTypedIntoAKnobIsAnUndoStepOfItsOwn)
{
    const struct
    {
        const char* what;
        int fx, param;
        const char* text;
        double typed; // the knob's base once typed
    } cases[] = {
        // Its text, "0.75", shows from 0.745 to 0.755: the value halfway.
        {"the filter's resonance, as its text shows it", 0, 1, nullptr, 0.75},
        {"the synth's volume, in dB", -1, 2, "-6", volumeRange.convertTo0to1(std::pow(10.0, -0.3))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        undoManager.clearUndoHistory();
        auto knob = addKnobAsAStep(c.fx, c.param);
        const auto id = knob[IDs::id].toString();
        play();
        play();
        // What the user meets: the parameter, normalised as the knob holds it.
        const auto parameter = [&]
        {
            return c.fx == -1 ? volumeRange.convertTo0to1(volume(synth))
                              : ReaperApi::TrackFX_GetParamNormalized(synth, c.fx, c.param);
        };
        ASSERT_NEAR(parameter(), knobBase, 1e-6);
        // The cutoff's text is three quarters up its user range.
        const double lo = knob.getProperty(IDs::UserMin, 0.0);
        const double hi = knob.getProperty(IDs::UserMax, 1.0);
        const auto text =
            c.text != nullptr ? juce::String(c.text) : juce::String(lo + 0.75 * (hi - lo), 6);

        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", id}, {"rawText", text}, {"nodeType", "knob"}}));
        play();
        EXPECT_NEAR((double)knob[IDs::BaseValue], c.typed, 1e-6);
        EXPECT_NEAR(parameter(), c.typed, 1e-6);
        EXPECT_EQ(undoManager.getUndoDescriptions(), juce::StringArray({"", "Add Knob"}));

        send("REQUEST_UNDO", object({}));
        play();
        play();
        EXPECT_TRUE(knob.getParent().isValid()) << "the knob stays";
        EXPECT_DOUBLE_EQ((double)knob[IDs::BaseValue], knobBase);
        EXPECT_NEAR(parameter(), knobBase, 1e-6);
        EXPECT_EQ(undoManager.getUndoDescription(), "Add Knob");

        send("REQUEST_REDO", object({}));
        play();
        play();
        EXPECT_NEAR((double)knob[IDs::BaseValue], c.typed, 1e-6);
        EXPECT_NEAR(parameter(), c.typed, 1e-6);
    }
}

// A value typed into a knob on an effect's parameter shows in the
// parameter's own text as typed: 0 dB held as the float nearest it (a hair
// below 0) showed as "-0.0 dB".
TEST_F(LiveGraph, AValueTypedIntoAKnobShowsInItsParameterAsTyped)
{
    ReaperApi::TrackFX_AddByName(synth, gainFx.toRawUTF8(), false, -1);
    auto knob = addKnobAsAStep(1, 0);
    knob.setProperty(IDs::UserMin, -60.0, nullptr);
    knob.setProperty(IDs::UserMax, 12.0, nullptr);
    const auto shown = [&]
    {
        char text[64] = {};
        ReaperApi::TrackFX_GetFormattedParamValue(synth, 1, 0, text, sizeof(text));
        return juce::String(text);
    };
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"0", "0.0 dB"},     {"-6", "-6.0 dB"},  {"abc", "-6.0 dB"},   {"12", "12.0 dB"},
        {"-60", "-60.0 dB"}, {"0.04", "0.0 dB"}, {"-0.04", "-0.0 dB"}, {"0", "0.0 dB"},
    };
    play();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", knob[IDs::id]}, {"rawText", c.typed}, {"nodeType", "knob"}}));
        play();
        EXPECT_EQ(shown(), juce::String(c.shown));
    }
}

// A value typed into a macro's value field is one undo step of its own too,
// also after a gesture-less edit opened a step that it would have joined:
// its undo gives the macro its value back, and with it what the macro
// moves, and leaves the step before it alone.
TEST_F(LiveGraph, AValueTypedIntoAMacroIsAnUndoStepOfItsOwn)
{
    auto source = addMacro("macro-2", 0.8);
    auto knob = addCutoffKnobAsAStep(source, 0.5);
    play();
    play();
    ASSERT_NEAR(cutoff(), knobBase + 0.4, 1e-6);
    undoManager.clearUndoHistory();
    send("KNOB_LABEL_CHANGED", object({{"id", knob[IDs::id]}, {"label", "Cutoff"}}));

    send("KNOB_VALUE_TEXT_INPUT",
         object({{"parentId", "macro-2"}, {"rawText", "0.2"}, {"nodeType", "macro"}}));
    play();
    play();
    EXPECT_DOUBLE_EQ((double)source[IDs::Value], 0.2);
    EXPECT_NEAR(cutoff(), knobBase + 0.1, 1e-6);
    EXPECT_EQ(undoManager.getUndoDescriptions(), juce::StringArray({"", "Label Change"}));

    send("REQUEST_UNDO", object({}));
    play();
    play();
    EXPECT_DOUBLE_EQ((double)source[IDs::Value], 0.8);
    EXPECT_NEAR(cutoff(), knobBase + 0.4, 1e-6);
    EXPECT_EQ(knob[IDs::Text].toString(), "Cutoff");

    // A drag's value without its grab after the typed value opens a step of
    // its own, as it does after a drag.
    send("REQUEST_REDO", object({}));
    send("REACT_PARAM_CHANGED",
         object({{"parentId", "macro-2"}, {"nodeType", "macro"}, {"val", 0.6}}));
    EXPECT_EQ(undoManager.getUndoDescriptions().size(), 3);
}

// A knob that undo or redo brings back keeps the value range it had, or its
// having none (as a state saved without ranges has it; the probe would give
// this cutoff one), so that a value typed into it afterwards lands where it
// did before.
TEST_F(LiveGraph, AKnobBroughtBackKeepsItsOwnValueRange)
{
    const char* ways[] = {"its delete undone", "Clear Canvas undone", "its add redone"};
    for (const auto* way : ways)
    {
        SCOPED_TRACE(way);
        undoManager.clearUndoHistory();
        auto knob = addKnobAsAStep(0, 1);
        const auto id = knob[IDs::id].toString();
        ASSERT_TRUE(knob.hasProperty(IDs::UserMin)) << "a new knob is probed";
        knob.removeProperty(IDs::UserMin, nullptr);
        knob.removeProperty(IDs::UserMax, nullptr);
        play();

        if (way == ways[2])
        {
            send("REQUEST_UNDO", object({}));
            play();
            send("REQUEST_REDO", object({}));
        }
        else
        {
            if (way == ways[0])
                send("REQUEST_DELETE_ITEMS",
                     object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}}));
            else
                send("CLEAR_CANVAS", object({}));
            play();
            send("REQUEST_UNDO", object({}));
        }
        for (int tick = 0; tick < 3; ++tick)
            play();
        knob = extension.paramsTree.getChildWithProperty(IDs::id, id);
        ASSERT_TRUE(knob.isValid());
        EXPECT_FALSE(knob.hasProperty(IDs::UserMin));
        EXPECT_FALSE(knob.hasProperty(IDs::UserMax));

        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", id}, {"rawText", "0.25"}, {"nodeType", "knob"}}));
        play();
        char text[64] = {};
        ReaperApi::TrackFX_GetFormattedParamValue(synth, 0, 1, text, sizeof(text));
        EXPECT_STREQ(text, "0.25");
        // Out of the next way's path.
        extension.paramsTree.removeAllChildren(nullptr);
        play();
    }
}

// Undos in a row before the next tick (a held Ctrl+Z while the message
// thread is busy) give what the same undos a tick apart give: a knob's add,
// a drag of it and its delete undone leave its parameter where it was before
// the drag, though the knob's node never came back to write it.
TEST_F(LiveGraph, UndosInARowGiveWhatUndosATickApartGive)
{
    for (const bool spaced : {true, false})
    {
        SCOPED_TRACE(spaced ? "a tick apart" : "in a row");
        undoManager.clearUndoHistory();
        auto knob = addKnobAsAStep(0, 1);
        const auto id = knob[IDs::id].toString();
        play();
        play();
        ASSERT_NEAR(cutoff(), knobBase, 1e-6);
        const auto grab = object({{"parentId", id}, {"nodeType", "knob"}});
        send("PARAM_EDIT_STARTED", grab);
        for (const double value : {0.78, 0.59})
        {
            send("REACT_PARAM_CHANGED",
                 object({{"parentId", id}, {"nodeType", "knob"}, {"val", value}}));
            play();
        }
        send("PARAM_EDIT_ENDED", grab);
        play();
        ASSERT_NEAR(cutoff(), 0.59, 1e-6);
        send("REQUEST_DELETE_ITEMS",
             object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}}));
        play();

        for (int undo = 0; undo < 3; ++undo)
        {
            send("REQUEST_UNDO", object({}));
            if (spaced)
                play();
        }
        play();
        play();
        EXPECT_FALSE(extension.paramsTree.getChildWithProperty(IDs::id, id).isValid());
        EXPECT_NEAR(cutoff(), knobBase, 1e-6);
    }
}

// An envelope whose state begins while the transport plays starts at its
// first block, made or brought back by an undo or a redo alike: each runs
// from the start of its pass, as far as the new one had run after as many
// blocks. Begun while stopped, each rests until play starts.
TEST_F(LiveGraph, AnEnvelopeBroughtBackRunsAsTheNewOneDid)
{
    for (const bool duringPlay : {true, false})
    {
        SCOPED_TRACE(duringPlay ? "during play" : "while stopped");
        playing = duringPlay;
        play();
        call("requestAddComponent", object({{"type", "env"}, {"x", 100}, {"y", 100}}));
        const auto envelope =
            extension.macrosTree.getChild(extension.macrosTree.getNumChildren() - 1);
        ASSERT_EQ(envelope.getChildWithName(IDs::Props)[IDs::nodeMode].toString(), "ENV");
        const auto id = envelope[IDs::id].toString();
        // Where the envelope stands after its first blocks (its running state
        // is made on the tick), or -1 without a running state.
        const auto afterItsFirstBlocks = [this, &id]
        {
            play();
            play(8);
            const auto* state = extension.modulationEngine.findState(id);
            if (state == nullptr)
                return -1.0f;
            return state->envRunning.get() ? state->envPosition.get() : 0.0f;
        };
        const float made = afterItsFirstBlocks();
        if (duringPlay)
            EXPECT_GT(made, 0.0f) << "made";
        else
            EXPECT_EQ(made, 0.0f) << "made";

        send("REQUEST_DELETE_ITEMS",
             object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}}));
        play();
        send("REQUEST_UNDO", object({}));
        EXPECT_EQ(afterItsFirstBlocks(), made) << "its delete undone";

        send("REQUEST_UNDO", object({}));
        play();
        ASSERT_EQ(extension.modulationEngine.findState(id), nullptr);
        send("REQUEST_REDO", object({}));
        EXPECT_EQ(afterItsFirstBlocks(), made) << "its add undone and redone";

        if (!duringPlay)
        {
            playing = true;
            play(8);
            const auto* state = extension.modulationEngine.findState(id);
            ASSERT_NE(state, nullptr);
            EXPECT_TRUE(state->envRunning.get()) << "play started";
            EXPECT_GT(state->envPosition.get(), 0.0f);
        }
    }
}

// A value typed into a modulated knob that its value field shows already
// (the display text of its base) changes nothing: no step, and the
// parameter keeps its modulation.
TEST_F(LiveGraph, AValueTypedThatIsTheModulatedKnobsBaseChangesNothing)
{
    auto macroNode = addMacro("macro-typed", 0.5);
    auto knob = addLinkedKnob(macroNode, 0.5);
    play();
    play();
    const double modulated = cutoff();
    ASSERT_GT(modulated, knobBase + 0.1);
    undoManager.clearUndoHistory();

    char shown[64] = {};
    ReaperApi::TrackFX_FormatParamValueNormalized(synth, 0, 1, knobBase, shown, sizeof(shown));
    send("KNOB_VALUE_TEXT_INPUT",
         object({{"parentId", knob[IDs::id]}, {"rawText", shown}, {"nodeType", "knob"}}));
    play();
    play();
    EXPECT_EQ((double)knob[IDs::BaseValue], knobBase);
    EXPECT_NEAR(cutoff(), modulated, 1e-6);
    EXPECT_FALSE(undoManager.canUndo());
}

// A typed value undone before the audio pass has seen it: the parameter the
// typing wrote goes back with the base, and is not taken for an edit made in
// REAPER.
TEST_F(LiveGraph, AValueTypedAndUndoneInOneTickLeavesTheKnobAsItWas)
{
    auto knob = addKnobAsAStep(0, 1);
    const auto id = knob[IDs::id].toString();
    play();
    play();
    ASSERT_NEAR(cutoff(), knobBase, 1e-6);
    send("KNOB_VALUE_TEXT_INPUT",
         object({{"parentId", id}, {"rawText", "0.5"}, {"nodeType", "knob"}}));
    send("REQUEST_UNDO", object({}));
    play();
    play();
    EXPECT_DOUBLE_EQ((double)knob[IDs::BaseValue], knobBase);
    EXPECT_NEAR(cutoff(), knobBase, 1e-6);
    EXPECT_EQ(undoManager.getUndoDescription(), "Add Knob");
}

// A value typed into a knob that a macro modulates is its new base: the
// modulation goes on over it (the parameter written with the typed value
// alone was read as an edit made in REAPER, and the base became the typed
// value less the modulation).
TEST_F(LiveGraph, AValueTypedIntoAModulatedKnobIsItsNewBase)
{
    auto macroNode = addMacro("macro-typed", 0.5);
    auto knob = addLinkedKnob(macroNode, 0.5);
    play();
    play();
    const double offset = cutoff() - knobBase;
    send("KNOB_VALUE_TEXT_INPUT",
         object({{"parentId", knob[IDs::id]}, {"rawText", "0.3"}, {"nodeType", "knob"}}));
    play();
    play();
    // Halfway between the lowest and the highest value whose text is "0.30".
    EXPECT_NEAR((double)knob[IDs::BaseValue], 0.3, 1e-6);
    EXPECT_NEAR(cutoff(), 0.3 + offset, 1e-6);
}

// An envelope's sustain dragged while its slot track is in touch mode, a slot
// added, and both undone before a tick: the slot's undo reloads the state, so
// the tick after the undos runs without the envelope until the graph's
// rebuild. The sustain the undo gave back still reaches the carrier's slider
// on the tick after, as it does with the undos a tick apart.
TEST_F(LiveGraph, AStageUndoneWithAnAddedSlotReachesTheCarriersSliderInTouchMode)
{
    const auto envId = "lfo-" + juce::Uuid().toString();
    addEnvelope(envId);
    play();
    play();
    const auto* carrier = findCarrier(extension.carriers, envId);
    ASSERT_NE(carrier, nullptr);
    const auto sustainSlider = [&]
    {
        return ReaperApi::TrackFX_GetParamNormalized(slotTrack, fxOf(*carrier),
                                                     CarrierParam::envFirstStageValue + 4);
    };
    ASSERT_NEAR(sustainSlider(), 0.6, 1e-6);
    ReaperApi::SetTrackAutomationMode(slotTrack, 2);
    play();

    // The drag, a tick between its parts, as the page sends it.
    const auto edit = object({{"parentId", envId}, {"nodeType", "lfo"}});
    send("PARAM_EDIT_STARTED", edit);
    play();
    send("LFO_PROP_CHANGED", object({{"nodeId", envId}, {"prop", "envSustain"}, {"val", 0.85}}));
    play();
    send("PARAM_EDIT_ENDED", edit);
    play();
    ASSERT_NEAR(sustainSlider(), 0.85, 1e-6) << "the drag wrote the slider";

    send("ADD_SLOT", object({}));
    play();
    send("REQUEST_UNDO", object({}));
    send("REQUEST_UNDO", object({}));
    play(); // the reload
    play();
    ASSERT_EQ(slot_tree::slotsOf(extension.rootTree).getNumChildren(), 1);
    ASSERT_NE(modulator(envId), nullptr);
    EXPECT_NEAR(modulator(envId)->envSustain, 0.6f, 1e-6f);
    carrier = findCarrier(extension.carriers, envId);
    ASSERT_NE(carrier, nullptr);
    EXPECT_NEAR(sustainSlider(), 0.6, 1e-6);
}

// An envelope's curve edited under a macro's link onto its attack, the macro
// then moved without a step (its carrier's slider, a controller), and the
// edit undone: the attack given back holds the offset the link had put in
// when the edit was made, which the undo takes out, not the one the macro
// puts in now, so the user's attack from before the edit comes back.
TEST_F(LiveGraph, AnUndoOfACurveEditUnderAStageLinkGivesBackTheUsersStage)
{
    auto macroNode = addMacro("macro-2", 0.5);
    const auto envId = "lfo-" + juce::Uuid().toString();
    auto props = addEnvelope(envId).getChildWithName(IDs::Props);
    play();
    send("DIRECT_KNOB_CONNECTION",
         object({{"sourceId", "macro-2"}, {"targetId", envId}, {"targetHandle", "env-attack"}}));
    play();
    play();
    const double own = 0.2;
    const double offsetThen = (double)props[IDs::envAttack] - own;
    ASSERT_GT(offsetThen, 0.01);
    undoManager.clearUndoHistory();

    // The editor's curve with the attack 0.1 longer, every later point moved on.
    juce::Array<juce::var> anchors;
    for (const auto& point : modulator(envId)->anchors)
        anchors.add(object({{"x", point.x + (anchors.isEmpty() ? 0.0f : 0.1f)},
                            {"y", point.y},
                            {"tension", point.tension}}));
    send("LFO_SHAPE_UPDATE",
         object({{"nodeId", envId}, {"anchors", anchors}, {"isUndoCheckpoint", true}}));
    play();
    play();
    ASSERT_NEAR((double)props[IDs::envAttack], own + offsetThen + 0.1, 1e-6);

    macroNode.setProperty(IDs::Value, 0.8, nullptr);
    play();
    play();
    const double offsetNow = (double)props[IDs::envAttack] - (own + 0.1);
    ASSERT_GT(std::abs(offsetNow - offsetThen), 0.01) << "the macro's move changed the offset";

    send("REQUEST_UNDO", object({}));
    play();
    play();
    EXPECT_NEAR((double)props[IDs::envAttack], own + offsetNow, 1e-6);
    EXPECT_NEAR(modulator(envId)->envAttack, (float)(own + offsetNow), 1e-6f);
}

// A step moved an envelope's release (its Props' value and the curve's end
// point), then a link's offset went into the attack without a step, which
// shifts every later point. The undo gives back the release and the end
// point as it stood before the offset: the curve follows the stages given
// back, and the envelope runs the attack with the offset and the old release.
TEST_F(LiveGraph, AnUndoUnderAStageOffsetGivesTheCurveItsStagesBack)
{
    const auto envId = "lfo-" + juce::Uuid().toString();
    auto props = addEnvelope(envId).getChildWithName(IDs::Props);
    play();
    ASSERT_TRUE(hasModulator(envId));
    undoManager.clearUndoHistory();
    const auto x = [&props](int anchor)
    { return (double)props.getChildWithName("Anchor" + juce::String(anchor))[IDs::x]; };

    undoManager.beginNewTransaction("Lfo Change");
    props.setProperty(IDs::envRelease, 0.9, &undoManager);
    props.getChildWithName("Anchor4").setProperty(IDs::x, 1.6, &undoManager);
    props.setProperty(IDs::envAttack, 0.45, nullptr);
    for (int anchor = 1; anchor < 5; ++anchor)
        props.getChildWithName("Anchor" + juce::String(anchor))
            .setProperty(IDs::x, x(anchor) + 0.25, nullptr);

    send("REQUEST_UNDO", object({}));
    EXPECT_NEAR((double)props[IDs::envRelease], 0.3, 1e-6);
    EXPECT_NEAR((double)props[IDs::envAttack], 0.45, 1e-6);
    EXPECT_NEAR(x(1) - x(0), 0.45, 1e-6);
    EXPECT_NEAR(x(4) - x(3), 0.3, 1e-6) << "the release the undo gave back";
    EXPECT_NEAR(x(4), 1.25, 1e-6);
    EXPECT_NEAR(modulator(envId)->envRelease, 0.3f, 1e-6f);
    EXPECT_NEAR(modulator(envId)->envAttack, 0.45f, 1e-6f);
}

// A knob on the master's volume kept in a state, its track stored as -1 or
// as the track count of its day (with the master's GUID), restored into the
// project after a track was added at its end (as the run command's demo
// project gained one): the master count moved on, and the knob still
// reaches the master, not the track added, both for its running base and
// for a typed value.
TEST_F(LiveGraph, AStoredMasterTrackKnobReachesTheMasterAfterATrackIsAddedAtTheEnd)
{
    MediaTrack* master = ReaperApi::GetMasterTrack(nullptr);
    for (const bool countForm : {false, true})
    {
        SCOPED_TRACE(countForm ? "stored as the track count" : "stored as -1");
        juce::ValueTree knob("Param" + juce::String(++knobs));
        knob.setProperty(IDs::Track, countForm ? trackCount() : -1, nullptr);
        knob.setProperty(IDs::TrackGUID, trackGuidHex(master), nullptr);
        knob.setProperty(IDs::FX, -1, nullptr);
        knob.setProperty(IDs::Param, 2, nullptr);
        knob.setProperty(IDs::BaseValue, 0.5, nullptr);
        MediaTrack* added = sim.addTrack("Added");
        setInfo(master, "D_VOL", 0.25);
        extension.paramsTree.appendChild(knob, nullptr);
        play();
        play();
        EXPECT_NEAR(volume(master), 1.0, 1e-6); // the base 0.5 is 0 dB
        EXPECT_DOUBLE_EQ(volume(added), 1.0);

        type(knob[IDs::id].toString(), "-6");
        play();
        EXPECT_NEAR(volume(master), std::pow(10.0, -6.0 / 20.0), 1e-6);
        EXPECT_DOUBLE_EQ(volume(added), 1.0);
        extension.paramsTree.removeChild(knob, nullptr);
        play();
    }
}
