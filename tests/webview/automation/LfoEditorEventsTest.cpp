// The LFO and envelope editor's events on an instance with carriers: one
// setting at a time into the tree, the live modulator and its state, the
// carrier and the page; curve drags and morph snapshots as undo steps; and
// the learn modes the editor arms, completed by REAPER's recent MIDI input.

#include "support/PageEventProject.h"

#include "extension/midilearn/MidiLearn.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/modulators/ModulatorProps.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/realtime/ModulatorState.h"
#include "support/VarObject.h"
#include "unit/PageScriptRunner.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace
{
using test_support::object;
using test_support::points;

double barsPerCycleOf(const char* division)
{
    return 1.0 / (double)SyncRateTable.at(division);
}

// What the audio pass reads of one modulator.
struct Heard
{
    bool synced = false, isEnvelope = false, play = false, retrig = false, gate = false,
         oneshot = false;
    double rateHz = 0.0, barsPerCycle = 0.0;
    float envDuration = 0.0f, sustainX = 0.0f, endX = 0.0f;
    bool hasTable = false;
    CurveSamples table{};
    int noteLow = 0, noteHigh = 127; // an LFO's carrier's trigger notes

    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* out)
{
    *out << "{synced " << h.synced << ", env " << h.isEnvelope << ", play " << h.play << ", retrig "
         << h.retrig << ", gate " << h.gate << ", oneshot " << h.oneshot << ", rateHz " << h.rateHz
         << ", barsPerCycle " << h.barsPerCycle << ", envDuration " << h.envDuration
         << ", sustainX " << h.sustainX << ", endX " << h.endX << ", table "
         << (h.hasTable ? juce::String(h.table[0]) + ".." + juce::String(h.table[100]) : "none")
         << ", notes " << h.noteLow << ".." << h.noteHigh << "}";
}

Heard heardFrom(const ModulatorState& s)
{
    Heard h{s.synced, s.isEnvelope,   s.triggerPlay, s.triggerRetrig, s.triggerGate, s.oneshot,
            s.rateHz, s.barsPerCycle, s.envDuration, s.sustainX,      s.endX};
    h.hasTable = s.curveTable.copyActive(h.table);
    return h;
}
// The same points, compared by place.
bool sameCurve(const std::vector<CurveAnchor>& p, const std::vector<CurveAnchor>& q)
{
    return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                      [](const auto& a, const auto& b) { return a.x == b.x && a.y == b.y; });
}
} // namespace

// An LFO "lfo-l" and an envelope "lfo-e", each with its carrier and its
// live modulator; the editor's events go through the registration table.
class LfoEditor : public PageEventProject
{
protected:
    LfoEditor()
    {
        addHostAndSlot();
        lfoNode = addNode("LFO1", "lfo-l", "LFO");
        lfoProps = lfoNode.getChildWithName(IDs::Props);
        lfoProps.setProperty(IDs::rate, "1/4D", nullptr);
        lfoProps.setProperty(IDs::mode, "SYNC", nullptr);
        lfoCarrierFx = fxOf(addCarrier(lfoNode));
        envNode = addNode("LFO2", "lfo-e", "ENV");
        envProps = envNode.getChildWithName(IDs::Props);
        addCarrier(envNode);
        lfoRuntime = &addRuntime("lfo-l");
        envRuntime = &addRuntime("lfo-e");
        spyOnSliderWrites();
        undoManager.clearUndoHistory();
        page.scripts.clear();
    }

    // The page's editor sending back, without a checkpoint, the envelope's
    // running curve.
    void echoEnvelopeCurve()
    {
        juce::Array<juce::var> list;
        for (const auto& a : envRuntime->anchors)
            list.add(object({{"x", a.x}, {"y", a.y}, {"tension", a.tension}}));
        shape("lfo-e", list, false);
    }

    bool treeHoldsTheRunningCurve() const
    {
        const auto tree = readAnchorPoints(envProps);
        return std::equal(tree.begin(), tree.end(), envRuntime->anchors.begin(),
                          envRuntime->anchors.end(),
                          [](const auto& p, const auto& q)
                          { return p.x == q.x && p.y == q.y && p.tension == q.tension; });
    }

    ModulatorNode& addRuntime(const juce::String& id)
    {
        return *extension.modulatorNodes.add(
            new ModulatorNode(id, extension.rootTree, &extension.modulationEngine));
    }

    void edit(const juce::String& nodeId, const juce::String& prop, const juce::var& val)
    {
        send("LFO_PROP_CHANGED", object({{"nodeId", nodeId}, {"prop", prop}, {"val", val}}));
    }

    void shape(const juce::String& nodeId, const juce::var& anchors, bool checkpoint)
    {
        send("LFO_SHAPE_UPDATE",
             object({{"nodeId", nodeId}, {"anchors", anchors}, {"isUndoCheckpoint", checkpoint}}));
    }

    void gesture(const juce::String& nodeId, const juce::String& prop, const juce::var& val)
    {
        send("PARAM_EDIT_STARTED", object({{"parentId", nodeId}, {"nodeType", "lfo"}}));
        edit(nodeId, prop, val);
        send("PARAM_EDIT_ENDED", object({{"parentId", nodeId}, {"nodeType", "lfo"}}));
    }

    // What the node's running modulator makes the audio pass hear, with the
    // trigger notes of its carrier.
    Heard heard(const juce::String& id) const
    {
        for (auto* node : extension.modulatorNodes)
            if (node->id == id)
            {
                auto h = heardFrom(*node->state);
                if (id == "lfo-l")
                {
                    h.noteLow = (int)carrierNote(0);
                    h.noteHigh = (int)carrierNote(1);
                }
                return h;
            }
        ADD_FAILURE() << "no modulator " << id;
        return {};
    }
    // What a modulator made afresh from a copy of the tree would make heard.
    Heard heardAfterReload(const juce::String& id) const
    {
        ModulationEngine spare;
        const ModulatorNode fresh(id, extension.rootTree.createCopy(), &spare);
        auto h = heardFrom(*fresh.state);
        if (id == "lfo-l")
        {
            h.noteLow = fresh.noteLow;
            h.noteHigh = fresh.noteHigh;
        }
        return h;
    }
    // The LFO's carrier's trigger notes: 0 the low one, 1 the high one.
    double carrierNote(int which) const
    {
        return ReaperApi::TrackFX_GetParam(slotTrack, lfoCarrierFx,
                                           CarrierParam::lfoNoteLow + which, nullptr, nullptr);
    }
    // The first five points of a curve, so that an envelope has its stages.
    static juce::var fivePoints(double peak)
    {
        return points(
            {{0, 0, 0.5}, {0.2, peak, 0.5}, {0.4, 0.6, 0.5}, {0.6, 0.6, 0.5}, {0.9, 0, 0.5}});
    }

    // What the user has at one place of the undo list: the tree and what the
    // LFO makes heard.
    struct Place
    {
        juce::String tree;
        Heard lfo;
    };
    Place place() const { return {extension.rootTree.toXmlString(), heard("lfo-l")}; }

    // The undo list holds one step between each two places: undone one at a
    // time back to the first place, and redone one at a time to the last.
    void expectOneStepEach(const std::vector<Place>& places)
    {
        ASSERT_EQ(undoManager.getUndoDescriptions().size(), (int)places.size() - 1);
        const auto expectAt = [&](size_t k, const char* after)
        {
            const auto now = place();
            EXPECT_EQ(now.tree, places[k].tree) << after << ", place " << k;
            EXPECT_EQ(now.lfo, places[k].lfo) << after << ", place " << k;
        };
        for (size_t k = places.size() - 1; k > 0; --k)
        {
            send("REQUEST_UNDO", object({}));
            expectAt(k - 1, "undo");
        }
        EXPECT_FALSE(undoManager.canUndo());
        for (size_t k = 1; k < places.size(); ++k)
        {
            send("REQUEST_REDO", object({}));
            expectAt(k, "redo");
        }
        EXPECT_FALSE(undoManager.canRedo());
    }

    // The scripts the page received that mention the text.
    juce::StringArray scriptsWith(const juce::String& text) const { return page.scriptsWith(text); }

    juce::ValueTree lfoNode, lfoProps, envNode, envProps;
    ModulatorNode* lfoRuntime = nullptr;
    ModulatorNode* envRuntime = nullptr;
    int lfoCarrierFx = -1;
};

TEST_F(LfoEditor, EachSettingReachesPropsTheModulatorAndItsStateAndIsEchoed)
{
    using Check = std::function<void(const ModulatorNode&, const ModulatorState&)>;
    const struct
    {
        const char* prop;
        juce::var val;
        juce::var stored; // Props afterwards; compared with its type
        Check live;
    } cases[] = {
        {"rate", "1/8", "1/8",
         [](auto& m, auto& s)
         {
             EXPECT_EQ(m.cyclesPerBar, SyncRateTable.at("1/8"));
             EXPECT_DOUBLE_EQ(s.barsPerCycle, barsPerCycleOf("1/8"));
         }},
        {"rate", "1/5", "1/5",
         [](auto& m, auto& s)
         {
             EXPECT_EQ(m.cyclesPerBar, 1.0f) << "not a division";
             EXPECT_DOUBLE_EQ(s.barsPerCycle, 1.0);
         }},
        {"mode", "sync", "sync", [](auto& m, auto& s) { EXPECT_TRUE(m.synced && s.synced); }},
        {"mode", "FREE", "FREE", [](auto& m, auto& s) { EXPECT_FALSE(m.synced || s.synced); }},
        {"freeRate", 0.5, 0.5,
         [](auto& m, auto& s)
         {
             EXPECT_DOUBLE_EQ(m.rateHz, 0.9375);
             EXPECT_DOUBLE_EQ(s.rateHz, 0.9375);
         }},
        {"freeRate", 0.1, (double)0.1f,
         [](auto& m, auto&) { EXPECT_DOUBLE_EQ(m.rateHz, 15.0 * std::pow((double)0.1f, 4.0)); }},
        {"triggerPlay", false, false,
         [](auto& m, auto& s) { EXPECT_FALSE(m.triggerPlay || s.triggerPlay); }},
        {"triggerRetrig", 1, true,
         [](auto& m, auto& s) { EXPECT_TRUE(m.triggerRetrig && s.triggerRetrig); }},
        {"triggerGate", true, true,
         [](auto& m, auto& s) { EXPECT_TRUE(m.triggerGate && s.triggerGate); }},
        {"triggerType", "midi", "midi", [](auto& m, auto&) { EXPECT_EQ(m.triggerType, "midi"); }},
        {"triggerSidechainThreshold", 0.3, (double)0.3f,
         [](auto& m, auto&) { EXPECT_EQ(m.sidechainThreshold, 0.3f); }},
        {"envTimeUnit", "beats", "beats",
         [](auto& m, auto&) { EXPECT_EQ(m.envTimeUnit, "beats"); }},
        {"envLength", 3.3, (double)3.3f, [](auto& m, auto&) { EXPECT_EQ(m.envLength, 3.3f); }},
        {"oneshot", true, true, [](auto& m, auto& s) { EXPECT_TRUE(m.oneshot && s.oneshot); }},
        {"morphValue", 0.7, (double)0.7f, [](auto& m, auto&) { EXPECT_EQ(m.morphValue, 0.7f); }},
        {"showAnchors", false, false, [](auto& m, auto&) { EXPECT_FALSE(m.anchorsShown); }},
        {"randomY", true, true, {}},
        {"snap", true, "1", {}},
        {"gridX", 8, "8", {}},
        {"drawMode", "line", "line", {}},
    };
    // The mode goes free before the free rate, so the rate rule is the free one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.prop + (" " + c.val.toString()));
        page.scripts.clear();
        edit("lfo-l", c.prop, c.val);

        const auto& stored = lfoProps[juce::Identifier(c.prop)];
        EXPECT_EQ(stored.toString(), c.stored.toString());
        EXPECT_EQ(stored.isString(), c.stored.isString());
        EXPECT_EQ(stored.isBool(), c.stored.isBool());
        if (c.live)
            c.live(*lfoRuntime, *lfoRuntime->state);
        // ("rate" also reaches the page through the instance's tree listener.)
        const auto echoed = scriptsWith("handleLfoPropUpdate");
        ASSERT_EQ(echoed.size(), 1);
        EXPECT_EQ(echoed[0], "window.handleLfoPropUpdate(" +
                                 scriptStringLiteral(
                                     "{\"nodeId\":\"lfo-l\",\"prop\":\"" + juce::String(c.prop) +
                                     "\",\"val\":" + json_text::toString(c.val) + "}") +
                                 ")");
    }
}

TEST_F(LfoEditor, ALabelAndAnUnknownSettingAreStoredAndNotAnswered)
{
    edit("LFO-L", "label", "Wobble"); // the modulator is found ignoring case
    EXPECT_EQ(lfoNode[IDs::Text].toString(), "Wobble");
    EXPECT_EQ(lfoProps["label"].toString(), "Wobble");

    edit("lfo-l", "colourScheme", 5);
    EXPECT_EQ(lfoProps["colourScheme"].toString(), "5");
    EXPECT_TRUE(lfoProps["colourScheme"].isString());

    // A name that cannot be an attribute would make the saved state unreadable.
    const auto before = lfoProps.createXml()->toString();
    edit("lfo-l", "bad name<", 1);
    edit("lfo-l", "", 1);
    EXPECT_EQ(lfoProps.createXml()->toString(), before);
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(LfoEditor, TheRateControlOfASyncedLfoPicksAColumnInTheRowOfItsDivision)
{
    const struct
    {
        double v;
        const char* rate; // nullptr: no "rate" in Props
        const char* picked;
    } cases[] = {
        {0.5, "1/4D", SyncNameTable[1][5].toRawUTF8()}, // 4.5 rounds away from zero
        {0.05, "1/4D", SyncNameTable[1][0].toRawUTF8()},
        {0.95, "1/4D", SyncNameTable[1][9].toRawUTF8()},
        {1.7, "1/4D", SyncNameTable[1][9].toRawUTF8()},
        {-3.0, "1/4T", SyncNameTable[2][0].toRawUTF8()},
        {0.0, "nonsense", SyncNameTable[0][0].toRawUTF8()},
        {1.0, nullptr, SyncNameTable[0][9].toRawUTF8()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.v);
        if (c.rate == nullptr)
            lfoProps.removeProperty(IDs::rate, nullptr);
        else
            lfoProps.setProperty(IDs::rate, c.rate, nullptr);
        lfoRuntime->setSyncDivision("1/2");

        edit("lfo-l", "freeRate", c.v);

        EXPECT_DOUBLE_EQ(lfoRuntime->state->barsPerCycle, barsPerCycleOf(c.picked));
        EXPECT_EQ(lfoRuntime->cyclesPerBar, SyncRateTable.at("1/2")) << "the division stays";
        EXPECT_EQ(lfoProps[IDs::rate].toString(), c.rate == nullptr ? "" : c.rate);
        EXPECT_DOUBLE_EQ((double)lfoProps[IDs::freeRate], (double)(float)c.v);
    }
}

// The curve points and the limited stages go into the tree with the edit, in
// its step, whether or not the page answers with the curve: a restore reads
// the stages from the points.
TEST_F(LfoEditor, EnvelopeStagesAreLimitedLiveAndStoredAndTheCurveGoesBack)
{
    const auto pointsBefore = readAnchorPoints(envProps);
    edit("lfo-e", "envSustain", 1.4);
    edit("lfo-e", "envAttack", -0.2);

    EXPECT_EQ(envRuntime->envSustain, 1.0f);
    EXPECT_EQ(envRuntime->envAttack, 0.0f);
    EXPECT_EQ((double)envProps[IDs::envSustain], 1.0);
    EXPECT_EQ((double)envProps[IDs::envAttack], 0.0);
    ASSERT_EQ(envRuntime->anchors.size(), 5u);
    EXPECT_EQ(envRuntime->anchors[3].y, 1.0f);
    EXPECT_EQ((float)envRuntime->state->sustainX, envRuntime->anchors[3].x);

    ASSERT_EQ(page.scripts.size(), 2);
    EXPECT_TRUE(page.scripts[1].contains("envAnchorsUpdated")) << page.scripts[1];
    EXPECT_TRUE(treeHoldsTheRunningCurve());
    ModulationEngine spare;
    EXPECT_EQ(ModulatorNode("lfo-e", extension.rootTree.createCopy(), &spare).getEnvelopeStages(),
              envRuntime->getEnvelopeStages())
        << "a node made from the tree runs the same stages";

    // One step, and undo restores what Props held, the points with it.
    const auto pointsAfter = readAnchorPoints(envProps);
    undoManager.undo();
    EXPECT_FALSE(envProps.hasProperty(IDs::envAttack));
    EXPECT_FALSE(envProps.hasProperty(IDs::envSustain));
    EXPECT_TRUE(sameCurve(readAnchorPoints(envProps), pointsBefore));
    EXPECT_FALSE(undoManager.canUndo());
    undoManager.redo();
    EXPECT_TRUE(sameCurve(readAnchorPoints(envProps), pointsAfter));
}

TEST_F(LfoEditor, TriggerNotesStayARangeAndReachTheCarrierAndThePage)
{
    const struct
    {
        const char* prop;
        int note, lowBefore, highBefore, low, high;
    } cases[] = {
        {"triggerMidiNoteHigh", 30, 60, 100, 30, 30},
        {"triggerMidiNoteLow", 200, 10, 20, 127, 127},
        {"triggerMidiNoteLow", -5, 10, 20, 0, 20},
        {"triggerMidiNoteHigh", 90, 10, 20, 10, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.prop + juce::String(c.note));
        lfoRuntime->noteLow = c.lowBefore;
        lfoRuntime->noteHigh = c.highBefore;
        sliderWrites.clear();
        page.scripts.clear();

        edit("lfo-l", c.prop, c.note);

        EXPECT_EQ((int)lfoProps[IDs::triggerMidiNoteLow], c.low);
        EXPECT_EQ((int)lfoProps[IDs::triggerMidiNoteHigh], c.high);
        EXPECT_EQ(sliderWrites,
                  (std::vector<SliderWrite>{{CarrierParam::lfoNoteLow, (double)c.low, 0},
                                            {CarrierParam::lfoNoteLow + 1, (double)c.high, 0}}));
        ASSERT_EQ(page.scripts.size(), 1);
        EXPECT_EQ(page.scripts[0],
                  "window.dispatchEvent(new CustomEvent('midiNoteRangeUpdated', { detail: { "
                  "nodeId: 'lfo-l', low: " +
                      juce::String(c.low) + ", high: " + juce::String(c.high) + " } }));");
    }
}

TEST_F(LfoEditor, AnEditBeforeTheModulatorIsMadeIsStoredAndNoRangeIsInventedWithoutProps)
{
    // A node added since the last rebuild: no modulator yet.
    auto fresh = addNode("LFO3", "lfo-new", "LFO");
    auto freshProps = fresh.getChildWithName(IDs::Props);
    edit("lfo-new", "rate", "1/16");
    edit("lfo-new", "triggerMidiNoteLow", 70);
    EXPECT_EQ(freshProps[IDs::rate].toString(), "1/16");
    EXPECT_EQ((int)freshProps[IDs::triggerMidiNoteLow], 70);
    EXPECT_EQ((int)freshProps[IDs::triggerMidiNoteHigh], 127);
    shape("lfo-new", points({{0, 0, 0.5}, {1, 1, 0.5}}), true);
    EXPECT_EQ(freshProps.getNumChildren(), 2) << "the curve is stored too";
    EXPECT_EQ(scriptsWith("handleLfoPropUpdate").size(), 1);
    EXPECT_EQ(scriptsWith("midiNoteRangeUpdated").size(), 1);

    // A modulator whose node lost its Props: the modulator changes, but no
    // range goes into the carrier or to the page.
    lfoNode.removeChild(lfoProps, nullptr);
    sliderWrites.clear();
    page.scripts.clear();
    edit("lfo-l", "triggerMidiNoteHigh", 50);
    EXPECT_EQ(lfoRuntime->noteHigh, 50);
    EXPECT_TRUE(sliderWrites.empty());
    EXPECT_TRUE(page.scripts.isEmpty());

    // Nothing at all for an id nobody has.
    edit("lfo-none", "rate", "1/2");
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(LfoEditor, OneGestureIsOneLfoChange)
{
    const auto before = extension.rootTree.toXmlString();
    page.startNewTransactionOnNextChange = true;
    edit("lfo-l", "morphValue", 0.2);
    edit("lfo-l", "morphValue", 0.4);
    EXPECT_FALSE(page.startNewTransactionOnNextChange);
    EXPECT_EQ(undoManager.getUndoDescription(), "Lfo Change");
    EXPECT_EQ(undoManager.getNumActionsInCurrentTransaction(), 2);

    undoManager.undo();
    EXPECT_EQ(extension.rootTree.toXmlString(), before);
    EXPECT_FALSE(undoManager.canUndo());
}

// Each click on a switch, a choice, a grid size, a trigger note and the
// label is a step of its own: a second click on the same switch (SYNC, then
// FREE) does not merge into the first, and neither joins the drag before it
// nor takes in the value edit sent without touch events after it.
TEST_F(LfoEditor, EachSwitchIsAStepOfItsOwnThatUndoAndRedoTakeAlone)
{
    const struct
    {
        const char* prop;
        juce::var first, second;
    } cases[] = {
        {"mode", "FREE", "SYNC"},
        {"rate", "1/8", "1/16"},
        {"oneshot", true, false},
        {"triggerPlay", false, true},
        {"triggerRetrig", true, false},
        {"triggerGate", true, false},
        {"snap", true, false},
        {"drawMode", "SINE", "GATE"},
        {"gridX", 8, 3},
        {"gridY", 2, 16},
        {"randomY", true, false},
        {"showAnchors", false, true},
        {"triggerMidiNoteLow", 40, 50},
        {"triggerMidiNoteHigh", 90, 80},
        {"label", "Wobble", "Sweep"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.prop);
        undoManager.clearUndoHistory();
        std::vector<Place> places{place()};
        gesture("lfo-l", "morphValue", 0.25);
        places.push_back(place());
        edit("lfo-l", c.prop, c.first);
        places.push_back(place());
        edit("lfo-l", c.prop, c.second);
        places.push_back(place());
        edit("lfo-l", "morphValue", 0.75); // no touch events
        places.push_back(place());
        EXPECT_EQ(undoManager.getUndoDescriptions()[2], "Lfo Change");
        expectOneStepEach(places);
    }
}

// A capture (the list, the morph value it sets and the curve morphed to it),
// a drag of the morph slider (its values and curves), an overwrite and a
// delete are one step each, as the editor sends them.
TEST_F(LfoEditor, SnapshotEditsAndAMorphDragAreOneStepEach)
{
    const auto curveA = points({{0, 0, 0.5}, {1, 1, 0.5}});
    const auto curveB = points({{0, 1, 0.5}, {1, 0, 0.5}});
    const auto touch = object({{"parentId", "lfo-l"}, {"nodeType", "lfo"}});
    const auto snapshotEdit = [&](juce::Array<juce::var> list, std::optional<double> morph)
    {
        send("PARAM_EDIT_STARTED", touch);
        send("SAVE_MORPH_SNAPSHOTS", object({{"nodeId", "lfo-l"}, {"snapshots", list}}));
        if (morph)
            edit("lfo-l", "morphValue", *morph);
        send("PARAM_EDIT_ENDED", touch);
    };
    const auto morphTo = [&](double morph)
    {
        edit("lfo-l", "morphValue", morph);
        shape("lfo-l", points({{0, 1 - morph, 0.5}, {1, morph, 0.5}}), false);
    };
    shape("lfo-l", curveA, true);
    undoManager.clearUndoHistory();
    std::vector<Place> places{place()};

    edit("lfo-l", "mode", "FREE");
    places.push_back(place());
    snapshotEdit({curveA}, std::nullopt);
    places.push_back(place());
    snapshotEdit({curveA, curveB}, 1.0);
    shape("lfo-l", curveB, false); // the curve follows the morph
    places.push_back(place());

    send("PARAM_EDIT_STARTED", touch);
    for (const double morph : {0.8, 0.5, 0.3})
        morphTo(morph);
    send("PARAM_EDIT_ENDED", touch);
    places.push_back(place());

    snapshotEdit({curveA, points({{0, 0.5, 0.5}, {1, 0.5, 0.5}})}, std::nullopt);
    places.push_back(place());
    snapshotEdit({curveB}, std::nullopt);
    places.push_back(place());
    edit("lfo-l", "mode", "SYNC");
    places.push_back(place());
    expectOneStepEach(places);
}

TEST_F(LfoEditor, ADragIsOneStepAndUndoRestoresTheAnchorsAndRemovesAddedOnes)
{
    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree anchor("Anchor" + juce::String(i));
        anchor.setProperty("x", i * 0.5, nullptr);
        anchor.setProperty("y", 0.5, nullptr);
        anchor.setProperty("tension", 0.5, nullptr);
        lfoProps.appendChild(anchor, nullptr);
    }
    lfoProps.appendChild(juce::ValueTree("AnchorX"), nullptr);
    undoManager.clearUndoHistory();
    const auto before = extension.rootTree.toXmlString();

    shape("lfo-l", points({{0, 0.1, 0.5}, {0.4, 1, 0.2}, {1, 0.5, 0.5}}), true);
    shape("lfo-l", points({{0, 0.2, 0.5}, {0.3, 1, 0.2}, {0.6, 0, 0.5}, {1, 0.5, 0.5}}), false);
    shape("lfo-l", points({{0, 0.3, 0.5}, {0.2, 1, 0.2}, {0.6, 0, 0.5}, {1, 0.5, 0.5}}), false);

    EXPECT_EQ(lfoProps.getChildWithName("Anchor3")["x"].toString(), "1.0");
    EXPECT_EQ((double)lfoProps.getChildWithName("Anchor0")["y"], (double)0.3f);
    EXPECT_TRUE(lfoProps.getChildWithName("AnchorX").isValid()) << "counts as index 0";
    ASSERT_EQ(lfoRuntime->anchors.size(), 4u);
    EXPECT_EQ(lfoRuntime->anchors[1].x, 0.2f);

    ASSERT_TRUE(undoManager.undo());
    EXPECT_EQ(extension.rootTree.toXmlString(), before);
    EXPECT_FALSE(undoManager.canUndo());

    // Fewer points remove the surplus ones; none at all remove every point,
    // AnchorX too, but keep the live table.
    shape("lfo-l", points({{0, 0, 0.5}, {1, 1, 0.5}}), true);
    EXPECT_FALSE(lfoProps.getChildWithName("Anchor2").isValid());
    CurveSamples table{};
    ASSERT_TRUE(lfoRuntime->state->curveTable.copyActive(table));
    shape("lfo-l", juce::Array<juce::var>(), true);
    EXPECT_EQ(lfoProps.getNumChildren(), 0);
    CurveSamples kept{};
    ASSERT_TRUE(lfoRuntime->state->curveTable.copyActive(kept));
    EXPECT_EQ(kept, table);

    // Not an array, or a structural change in progress: nothing happens.
    const auto now = extension.rootTree.toXmlString();
    shape("lfo-l", "nope", true);
    page.structuralChangeGuard = true;
    shape("lfo-l", points({{0, 1, 0.5}}), true);
    page.structuralChangeGuard = false;
    EXPECT_EQ(extension.rootTree.toXmlString(), now);
}

// A value typed into a macro, then a ready-made shape clicked on the LFO: the
// page marks the shape as a checkpoint, so each undo takes back one of them,
// and each redo brings one back.
TEST_F(LfoEditor, AShapeAfterATypedMacroValueIsUndoneAndRedoneOneStepAtATime)
{
    auto macroNode = addNode("Macro1", "macro-7");
    macroNode.setProperty(IDs::Value, 0.5, nullptr);
    shape("lfo-l", points({{0, 0.5, 0.5}, {1, 0.5, 0.5}}), true);
    undoManager.clearUndoHistory();
    const auto start = extension.rootTree.toXmlString();
    const auto heardAtStart = heard("lfo-l");

    type("macro-7", "0.3", "macro");
    ASSERT_DOUBLE_EQ((double)macroNode[IDs::Value], 0.3);
    const auto typed = extension.rootTree.toXmlString();
    shape("lfo-l", points({{0, 0, 0.5}, {1, 1, 0.5}, {1, 0, 0.5}}), true);
    const auto shaped = extension.rootTree.toXmlString();
    const auto heardShaped = heard("lfo-l");
    ASSERT_NE(heardShaped, heardAtStart);

    send("REQUEST_UNDO", object({}));
    EXPECT_EQ(extension.rootTree.toXmlString(), typed) << "the shape alone is taken back";
    EXPECT_EQ(heard("lfo-l"), heardAtStart);
    EXPECT_EQ(heard("lfo-l"), heardAfterReload("lfo-l"));
    send("REQUEST_UNDO", object({}));
    EXPECT_EQ(extension.rootTree.toXmlString(), start);
    EXPECT_FALSE(undoManager.canUndo());

    send("REQUEST_REDO", object({}));
    EXPECT_EQ(extension.rootTree.toXmlString(), typed);
    EXPECT_EQ(heard("lfo-l"), heardAtStart);
    send("REQUEST_REDO", object({}));
    EXPECT_EQ(extension.rootTree.toXmlString(), shaped);
    EXPECT_EQ(heard("lfo-l"), heardShaped);
    EXPECT_EQ(heard("lfo-l"), heardAfterReload("lfo-l"));
}

TEST_F(LfoEditor, OutOfRangePointsAreStoredAsSentAndTheTableStaysFiniteAndInRange)
{
    // Far out of range, yet finite in single precision (beyond it the shape
    // is refused, as a number that is not finite).
    shape("lfo-l", points({{0.9, 1e30, 7}, {0.1, -40, -2}, {2, 0.5, 3e38}}), true);
    EXPECT_EQ((double)lfoProps.getChildWithName("Anchor0")["y"], (double)(float)1e30);
    EXPECT_EQ((double)lfoProps.getChildWithName("Anchor1")["y"], -40.0);
    CurveSamples table{};
    ASSERT_TRUE(lfoRuntime->state->curveTable.copyActive(table));
    for (const float sample : table)
    {
        ASSERT_TRUE(std::isfinite(sample));
        ASSERT_GE(sample, 0.0f);
        ASSERT_LE(sample, 1.0f);
    }
}

TEST_F(LfoEditor, AnEnvelopeCurveSetsItsStagesWithUndoAndFourPointsKeepThem)
{
    shape("lfo-e",
          points({{0.1, 0, 0.5}, {0.3, 1, 0.5}, {0.4, 1, 0.5}, {0.6, 0.25, 0.5}, {0.9, 0, 0.5}}),
          true);
    EXPECT_FLOAT_EQ(envRuntime->envAttack, 0.2f);
    EXPECT_FLOAT_EQ(envRuntime->envSustain, 0.25f);
    EXPECT_NEAR((double)envProps[IDs::envRelease], 0.3, 1e-6);
    EXPECT_FLOAT_EQ(envRuntime->state->endX, 0.9f);

    const auto stages = envRuntime->getEnvelopeStages();
    shape("lfo-e", points({{0, 0, 0.5}, {0.5, 1, 0.5}, {0.7, 0.5, 0.5}, {1, 0, 0.5}}), true);
    EXPECT_EQ(envRuntime->getEnvelopeStages(), stages);

    undoManager.undo();
    undoManager.undo();
    EXPECT_FALSE(envProps.hasProperty(IDs::envRelease)) << "the stages were written with undo";
}

// After an undo a link moves an envelope's stage and the editor sends back
// the envelope's new anchors: that is no step of its own, and the step undone
// can still be redone.
TEST_F(LfoEditor, AnEnvelopeCurveEchoedAfterAnUndoMakesNoStepAndKeepsTheRedo)
{
    shape("lfo-e",
          points({{0, 0, 0.5}, {0.2, 1, 0.5}, {0.3, 1, 0.5}, {0.7, 0.5, 0.5}, {1, 0, 0.5}}), true);
    ASSERT_TRUE(undoManager.undo());

    envRuntime->setModulatedEnvelopeStage(3, 0.4f);
    echoEnvelopeCurve();
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(undoManager.canRedo());
    EXPECT_TRUE(treeHoldsTheRunningCurve()) << "written without undo";
    ASSERT_TRUE(undoManager.redo());

    // A curve the tree holds in wider values than the echo's is left as it is.
    envProps.getChildWithName("Anchor1").setProperty(IDs::x, 0.2, nullptr);
    ASSERT_TRUE(treeHoldsTheRunningCurve());
    echoEnvelopeCurve();
    EXPECT_EQ(envProps.getChildWithName("Anchor1")[IDs::x].toString(), "0.2");
    EXPECT_FALSE(undoManager.canRedo());
    EXPECT_EQ(undoManager.getUndoDescriptions().size(), 1);
}

// An echo arriving while another gesture's step is open joins that step,
// except the echo of a curve a link left, its offset put into a stage or
// taken out of it: the link writes the stage without undo, so an undo of the
// step must not take the curve back and leave the stage (or give the stage
// back with the offset in it).
TEST_F(LfoEditor, AnEnvelopeCurveALinkLeftJoinsNoOpenStep)
{
    const struct
    {
        const char* name;
        const char* rate;
        float decay;
        bool byLink;
    } cases[] = {
        {"moved by the user", "1/16", 0.45f, false},
        {"offset put in by a link", "1/8", 0.35f, true},
        {"given back by a link", "1/4", 0.3f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        undoManager.clearUndoHistory();
        const auto before = readAnchorPoints(envProps);
        undoManager.beginNewTransaction();
        lfoProps.setProperty(IDs::rate, c.rate, &undoManager);

        if (c.byLink)
        {
            envRuntime->setModulatedEnvelopeStage(3, c.decay);
            envRuntime->curveFromLink = true;
        }
        else
            envRuntime->applyEnvelopeStage(3, c.decay);
        echoEnvelopeCurve();
        ASSERT_TRUE(treeHoldsTheRunningCurve());
        const auto echoed = readAnchorPoints(envProps);
        ASSERT_FALSE(sameCurve(echoed, before));

        ASSERT_TRUE(undoManager.undo());
        EXPECT_TRUE(sameCurve(readAnchorPoints(envProps), c.byLink ? echoed : before))
            << (c.byLink ? "the echo joined the open step" : "the echo left the gesture's step");
    }
}

// The echo of a curve a link moved, written without undo, changes the points
// the link moved only: the others keep the values the tree holds, wider than
// the echo's, so that the curve the link gives back as it goes is the one the
// tree held.
TEST_F(LfoEditor, AnEchoWrittenWithoutUndoKeepsThePointsItLeavesAsTheTreeHoldsThem)
{
    envRuntime->setEnvelopeStage(3, 0.25f);
    envProps.getChildWithName("Anchor1").setProperty(IDs::x, 0.15, nullptr);
    ASSERT_TRUE(treeHoldsTheRunningCurve());

    envRuntime->setModulatedEnvelopeStage(3, 0.35f);
    envRuntime->curveFromLink = true;
    echoEnvelopeCurve();
    EXPECT_TRUE(treeHoldsTheRunningCurve());
    EXPECT_EQ(envProps.getChildWithName("Anchor1")[IDs::x].toString(), "0.15");
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(LfoEditor, SnapshotsKeepTheirPlaceInTheListAndReloadTheMorphTables)
{
    const auto a = points({{0, 0, 0.5}, {1, 1, 0.5}});
    juce::Array<juce::var> list{a, "x", points({{0.5, 0.5, 0.5}})};
    send("SAVE_MORPH_SNAPSHOTS", object({{"nodeId", "lfo-l"}, {"snapshots", list}}));

    const auto snapshots = lfoProps.getChildWithName(IDs::MorphSnapshots);
    ASSERT_EQ(snapshots.getNumChildren(), 2);
    EXPECT_EQ(snapshots.getChild(0).getType().toString(), "Snapshot0");
    EXPECT_EQ(snapshots.getChild(0).getNumChildren(), 2);
    EXPECT_EQ(snapshots.getChild(1).getType().toString(), "Snapshot2");
    EXPECT_EQ(snapshots.getChild(1).getChild(0).getType().toString(), "Anchor0");
    EXPECT_EQ(lfoRuntime->snapshotTables.size(), 2u);

    // A second list replaces the first.
    send("SAVE_MORPH_SNAPSHOTS",
         object({{"nodeId", "lfo-l"}, {"snapshots", juce::Array<juce::var>{a}}}));
    EXPECT_EQ(lfoProps.getNumChildren(), 1);
    EXPECT_TRUE(lfoRuntime->snapshotTables.empty());
    send("SAVE_MORPH_SNAPSHOTS", object({{"nodeId", "lfo-l"}, {"snapshots", 3}}));
    EXPECT_EQ(lfoProps.getChildWithName(IDs::MorphSnapshots).getNumChildren(), 1);
}

TEST_F(LfoEditor, LearnModesArmedByTheEditorCompleteWithTheNextMidiAndStopWhenAsked)
{
    send("MIDI_NOTE_LISTEN", object({{"nodeId", "lfo-l"}, {"field", "high"}}));
    send("ENV_CC_LEARN", object({{"nodeId", "lfo-e"}, {"paramIdx", 3}}));
    send("MORPH_CC_LEARN", object({{"nodeId", "lfo-l"}}));
    EXPECT_EQ(extension.envCcLearnStage, 3);

    sim.injectMidi({0x90, 72, 100});
    runMidiLearn(extension);
    EXPECT_EQ((int)lfoProps[IDs::triggerMidiNoteHigh], 72);
    EXPECT_TRUE(extension.noteLearnNodeId.isEmpty());
    EXPECT_EQ(scriptsWith("midiNoteDetected").size(), 1);

    sim.injectMidi({0xB2, 20, 1});
    runMidiLearn(extension);
    sim.injectMidi({0xB2, 21, 1});
    runMidiLearn(extension);
    EXPECT_EQ(scriptsWith("envCCLearnResult").size(), 1);
    EXPECT_EQ(scriptsWith("morphCCLearnResult").size(), 1);
    EXPECT_EQ(extension.envCcLearnStage, -1);
    EXPECT_TRUE(extension.morphCcLearnNodeId.isEmpty());

    // Stopped before any MIDI: nothing is learned.
    send("MIDI_NOTE_LISTEN", object({{"nodeId", "lfo-l"}, {"field", "low"}}));
    send("ENV_CC_LEARN", object({{"nodeId", "lfo-e"}, {"paramIdx", 1}}));
    send("MORPH_CC_LEARN", object({{"nodeId", "lfo-l"}}));
    send("MIDI_NOTE_LISTEN_STOP", object({}));
    send("ENV_CC_LEARN_STOP", object({}));
    send("MORPH_CC_LEARN_STOP", object({{"nodeId", "someone-else"}}));
    EXPECT_TRUE(extension.noteLearnNodeId.isEmpty() && extension.noteLearnField.isEmpty());
    EXPECT_TRUE(extension.envCcLearnNodeId.isEmpty());
    EXPECT_EQ(extension.envCcLearnStage, -1);
    EXPECT_TRUE(extension.morphCcLearnNodeId.isEmpty());
    page.scripts.clear();
    sim.injectMidi({0x90, 10, 100});
    runMidiLearn(extension);
    sim.injectMidi({0xB0, 11, 1});
    runMidiLearn(extension);
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_EQ((int)lfoProps[IDs::triggerMidiNoteLow], 0);
}

TEST_F(LfoEditor, IdsFromThePageReachTheAnswersIntact)
{
    const auto hostile = juce::String::fromUTF8("lfo-'); alert(1); ('\\\n\xe2\x80\xa8</script>");
    addNode("LFO3", hostile, "LFO");
    addRuntime(hostile);
    edit(hostile, "rate", "1/2");
    edit(hostile, "triggerMidiNoteLow", 12);
    edit(hostile, "envDelay", 0.1);
    juce::StringArray answers;
    for (const auto* kind : {"handleLfoPropUpdate", "midiNoteRangeUpdated", "envAnchorsUpdated"})
        answers.addArray(scriptsWith(kind));
    ASSERT_EQ(answers.size(), 3);

    const auto result = page_script::run(answers);
    if (result.isVoid())
        GTEST_SKIP() << "node is not available";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    const auto* calls = result["calls"].getArray();
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->size(), 3);
    EXPECT_EQ((*calls)[0]["fn"].toString(), "handleLfoPropUpdate");
    EXPECT_EQ((*calls)[0]["args"][0]["json"]["value"]["nodeId"].toString(), hostile);
    EXPECT_EQ((*calls)[1]["args"][0]["detail"]["nodeId"].toString(), hostile);
    EXPECT_EQ((int)(*calls)[1]["args"][0]["detail"]["low"], 12);
    EXPECT_EQ((*calls)[2]["args"][0]["detail"]["nodeId"].toString(), hostile);
}

TEST_F(LfoEditor, UndoAndRedoOfASettingReachTheRunningModulatorAndTheCarrier)
{
    // Both nodes start from a curve of their own, as saved ones do, and
    // their carriers from the whole note range.
    shape("lfo-l", points({{0, 0, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}}), true);
    shape("lfo-e", fivePoints(1.0), true);
    setJsfxNoteRange(extension.carriers, "lfo-l", 0, 127);
    // The LFO's anchors hidden: its snapshots' blend is heard once it has
    // two, until they are shown again.
    edit("lfo-l", "showAnchors", false);
    const struct
    {
        const char* node;
        const char* prop; // "curve": a drag's checkpoint; "snapshots": a morph list
        juce::var val;
    } cases[] = {
        {"lfo-l", "mode", "FREE"},
        {"lfo-l", "rate", "1/16"},
        {"lfo-l", "freeRate", 0.9},
        {"lfo-l", "triggerPlay", false},
        {"lfo-l", "triggerRetrig", true},
        {"lfo-l", "triggerGate", true},
        {"lfo-l", "oneshot", true},
        {"lfo-l", "triggerMidiNoteLow", 40},
        {"lfo-l", "triggerMidiNoteHigh", 20},
        {"lfo-l", "curve", points({{0, 1, 0.5}, {1, 0.25, 0.5}})},
        {"lfo-l", "snapshots",
         juce::Array<juce::var>{points({{0, 0, 0.5}, {1, 1, 0.5}}),
                                points({{0, 1, 0.5}, {1, 0, 0.5}})}},
        {"lfo-l", "morphValue", 0.5},
        {"lfo-l", "showAnchors", true},
        {"lfo-e", "envLength", 4.0},
        {"lfo-e", "curve", fivePoints(0.3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node + (" " + juce::String(c.prop)));
        undoManager.clearUndoHistory();
        const auto xml = extension.rootTree.toXmlString();
        const auto before = heard(c.node);
        const juce::String prop = c.prop;
        if (prop == "curve")
            shape(c.node, c.val, true);
        else if (prop == "snapshots")
            send("SAVE_MORPH_SNAPSHOTS", object({{"nodeId", c.node}, {"snapshots", c.val}}));
        else
            gesture(c.node, prop, c.val);
        ASSERT_EQ(undoManager.getUndoDescriptions().size(), 1);
        const auto edited = heard(c.node);
        EXPECT_NE(edited, before) << "the edit is heard";

        send("REQUEST_UNDO", object({}));
        EXPECT_EQ(extension.rootTree.toXmlString(), xml);
        EXPECT_EQ(heard(c.node), before);
        EXPECT_EQ(heard(c.node), heardAfterReload(c.node));

        send("REQUEST_REDO", object({}));
        EXPECT_EQ(heard(c.node), edited);
        EXPECT_EQ(heard(c.node), heardAfterReload(c.node));
    }
}

TEST_F(LfoEditor, ALoadedPresetIsHeardAtOnceAndOneUndoBringsTheSettingsBack)
{
    extension.presetsFolder = juce::File(resource.path()).getChildFile("Presets");
    lfoProps.setProperty(IDs::mode, "FREE", nullptr);
    lfoProps.setProperty(IDs::freeRate, 0.5, nullptr);
    shape("lfo-l", points({{0, 0, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}}), true);
    lfoRuntime->reloadSettings();
    const auto preset = object({{"nodeId", "lfo-l"}, {"isEnv", false}, {"slotIndex", 3}});
    send("SAVE_LFO_PRESET", preset);
    const auto saved = heard("lfo-l");

    edit("lfo-l", "freeRate", 0.8);
    edit("lfo-l", "mode", "SYNC");
    edit("lfo-l", "triggerRetrig", true);
    edit("lfo-l", "triggerMidiNoteLow", 50);
    shape("lfo-l", points({{0, 1, 0.5}, {1, 0, 0.5}}), true);
    undoManager.clearUndoHistory();
    const auto xml = extension.rootTree.toXmlString();
    const auto edited = heard("lfo-l");
    ASSERT_NE(edited, saved);

    send("LFO_PRESET_CHANGED", preset);
    // The page echoes the preset's curve as it shows it.
    shape("lfo-l", points({{0, 0, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}}), false);
    EXPECT_DOUBLE_EQ((double)lfoProps[IDs::freeRate], 0.5);
    EXPECT_EQ(heard("lfo-l"), saved);
    EXPECT_EQ(heard("lfo-l"), heardAfterReload("lfo-l"));
    EXPECT_EQ(carrierNote(0), 0.0) << "the preset's note range reaches the carrier";

    EXPECT_EQ(undoManager.getUndoDescriptions().size(), 1);
    send("REQUEST_UNDO", object({}));
    EXPECT_EQ(extension.rootTree.toXmlString(), xml);
    EXPECT_EQ(heard("lfo-l"), edited);
    EXPECT_EQ(carrierNote(0), 50.0);
}
