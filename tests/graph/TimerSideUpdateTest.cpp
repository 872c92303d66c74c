// The link manager's share of each timer tick against the simulated REAPER:
// stale carriers, destinations found again after a scan, the rebuild when
// mapping mode ends, link settings and arcs, and what reaches the page.

#include "GraphFixture.h"

#include "foundation/host/GuidText.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "support/RecordingWebView.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

class TimerSideUpdate : public GraphFixture
{
protected:
    void update()
    {
        scan = readProjectScan(sim.currentProject());
        graph.update(batch, engine, carriers, modulatorNodes, scan);
    }

    // The arcs in the batch for a node, as (controlId, maxOffset, minOffset).
    juce::var arcsOf(const juce::ValueTree& target)
    {
        return batch.modArcs.contains(idOf(target)) ? batch.modArcs[idOf(target)] : juce::var();
    }

    ProjectScan scan;
    PageUpdateBatch batch;
};

TEST_F(TimerSideUpdate, ACarrierWhoseEffectWasDeletedIsDroppedWithAConsoleLineAndNothingElseGoes)
{
    const auto macro = addMacro(1);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(carrierCount(idOf(macro)), 1);
    ASSERT_EQ(fxCount(slotTrack), 1);
    ReaperApi::TrackFX_AddByName(slotTrack, "VST3: SimGain", false, -1);
    ReaperApi::TrackFX_Delete(slotTrack, 0);
    const auto consoleBefore = sim.console();

    update();

    EXPECT_EQ(sim.console().substr(consoleBefore.size()), "[Quorvel] Purging stale JSFX for " +
                                                              idOf(macro).toStdString() +
                                                              " (track/FX no longer exists)\n");
    EXPECT_TRUE(carriers.isEmpty());
    EXPECT_EQ(bindingOf(macro)->carrier, nullptr);
    EXPECT_EQ(fxCount(slotTrack), 1) << "the other effect stays";
}

TEST_F(TimerSideUpdate, AfterAScanKnobsFollowTheirTrackAndEffectByGuidOrGoWithoutUndo)
{
    auto filter = addKnob(1, 0, 1);
    auto volume = addKnob(2, -1, 2);
    volume.setProperty(IDs::Track, -1, nullptr); // the master
    ASSERT_TRUE(rebuild());

    // The host track goes and an effect is put before the filter.
    ReaperApi::DeleteTrack(hostTrack);
    ReaperApi::TrackFX_AddByName(synthTrack, "VST3: SimGain", false, -1000);
    update();
    EXPECT_FALSE(graph.reResolve) << "nothing asked for it yet";
    EXPECT_EQ((int)filter[IDs::Track], 2);

    graph.reResolve = true;
    update();
    EXPECT_FALSE(graph.reResolve);
    EXPECT_EQ((int)filter[IDs::Track], 1);
    EXPECT_EQ((int)filter[IDs::FX], 1);
    EXPECT_EQ(nodeOf(filter)->destination.trackIndex.get(), 1);
    EXPECT_EQ(nodeOf(filter)->destination.fxIndex.get(), 1);
    EXPECT_EQ((int)volume[IDs::Track], 2) << "the master: one past the last track";
    for (auto* node : graph.nodes)
        EXPECT_TRUE(node->active.get());

    // The filter's track goes: the knob goes too.
    ReaperApi::DeleteTrack(synthTrack);
    graph.reResolve = true;
    update();
    EXPECT_FALSE(filter.getParent().isValid());
    EXPECT_TRUE(volume.getParent().isValid());
}

// Macros A, B and C have their carriers on the slot track, and B drives a
// knob. Something shifts the carriers' indices: A's carrier goes (B's and C's
// move up one), or a track with effects of its own comes in above the slot
// track. Until the next scan B's node knows the old indices; no write of B's
// may then land in another effect, and after the scan B is found again, its
// carrier takes the value the page gave it meanwhile, and it drives the knob.
struct CarrierShift
{
    const char* what;
    bool removeFirstMacro;
    bool insertTrackAbove;
};

void PrintTo(const CarrierShift& shift, std::ostream* out)
{
    *out << shift.what;
}

class MacroCarriersAfterAScan : public TimerSideUpdate,
                                public ::testing::WithParamInterface<CarrierShift>
{
protected:
    int carrierFx(const juce::ValueTree& macro) const
    {
        return findCarrier(carriers, idOf(macro))->resolve().fxIndex;
    }
    static double slider(MediaTrack* track, int fx)
    {
        return ReaperApi::TrackFX_GetParamNormalized(track, fx, 0);
    }
    double knobParameter() const { return ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 1); }
};

TEST_P(MacroCarriersAfterAScan, AMacroIsFoundAgainAndNeverWritesAnotherEffect)
{
    const auto& shift = GetParam();
    auto first = addMacro(1, 0.2);
    auto driver = addMacro(2, 0.5);
    auto last = addMacro(3, 0.3);
    const auto knob = addKnob(1, 0, 1, 0.4);
    addEntry(driver, knob, 0.5);
    update();
    ASSERT_EQ(carrierFx(driver), 1);
    audioPass();
    ASSERT_NEAR(knobParameter(), 0.65, 1e-6);

    MediaTrack* inserted = nullptr;
    if (shift.removeFirstMacro)
        removeNode(first);
    if (shift.insertTrackAbove)
    {
        ReaperApi::InsertTrackAtIndex(1, false);
        inserted = ReaperApi::GetTrack(nullptr, 1);
        for (int i = 0; i < 3; ++i)
            ReaperApi::TrackFX_AddByName(inserted, "VST3: SimGain", false, -1);
        ReaperApi::TrackFX_SetParamNormalized(inserted, 1, 0, 0.125);
    }
    // The page moves B before the next scan.
    driver.setProperty(IDs::Value, 0.9, nullptr);
    update();
    audioPass();
    update();
    EXPECT_NEAR(slider(slotTrack, carrierFx(last)), 0.3, 1e-6) << "C's carrier keeps C's value";
    if (inserted != nullptr)
    {
        EXPECT_NEAR(slider(inserted, 1), 0.125, 1e-6) << "the effect above keeps its value";
    }

    graph.reResolve = true; // what every project scan asks for
    update();
    const int slotIndex = shift.insertTrackAbove ? 2 : 1;
    EXPECT_EQ(nodeOf(driver)->destination.trackIndex.get(), slotIndex);
    EXPECT_EQ(nodeOf(driver)->destination.fxIndex.get(), carrierFx(driver));
    EXPECT_EQ((int)driver[IDs::Track], slotIndex);
    EXPECT_EQ((int)driver[IDs::FX], carrierFx(driver));
    EXPECT_TRUE(driver.getParent().isValid());
    EXPECT_NEAR(slider(slotTrack, carrierFx(driver)), 0.9, 1e-6);
    audioPass();
    EXPECT_NEAR(knobParameter(), 0.4 + 0.9 * 0.5, 1e-6);

    // An edit made after the scan reaches B's carrier alone.
    driver.setProperty(IDs::Value, 1.0, nullptr);
    update();
    audioPass();
    EXPECT_NEAR(knobParameter(), 0.9, 1e-6);
    EXPECT_NEAR(slider(slotTrack, carrierFx(last)), 0.3, 1e-6);
    EXPECT_DOUBLE_EQ((double)last[IDs::Value], 0.3);
}

INSTANTIATE_TEST_SUITE_P(Shifts, MacroCarriersAfterAScan,
                         ::testing::Values(CarrierShift{"the first macro is deleted", true, false},
                                           CarrierShift{"a track comes in above the slot track",
                                                        false, true}),
                         [](const auto& shift) {
                             return std::string(shift.param.removeFirstMacro ? "Removal" : "Track");
                         });

TEST_F(TimerSideUpdate, AKnobOnATakeEffectFollowsTheItemToAnotherTrack)
{
    MediaItem* item = sim.addItem(synthTrack);
    sim.addTakeFx(sim.addTake(item, "Take"), "VST3: SimGain");
    auto knob = addKnob(1, 0, 0);
    knob.setProperty(IDs::Item, 0, nullptr);
    knob.setProperty(IDs::Take, 0, nullptr);
    ASSERT_TRUE(rebuild());
    auto& destination = nodeOf(knob)->destination;
    ASSERT_EQ(destination.trackGuid(), trackGuidHex(synthTrack));

    // As if the item had been on the host track and moved to the synth.
    destination.setTrackGuid(trackGuidHex(hostTrack));
    graph.reResolve = true;
    update();

    ASSERT_TRUE(knob.getParent().isValid());
    EXPECT_EQ(destination.trackGuid(), trackGuidHex(synthTrack));
    EXPECT_EQ((int)knob[IDs::Track], 2);
    EXPECT_EQ((int)knob[IDs::FX], 0);
    EXPECT_EQ((int)knob[IDs::Item], 0);
    EXPECT_EQ((int)knob[IDs::Take], 0);
    EXPECT_EQ(destination.trackIndex.get(), 2);
}

// Knobs of a state saved in another project: their stored identity names
// nothing here. Each is taken by its indices only where the effect there
// has the name it stored (a track's, the master track's in either form, a
// take's at its item and take), or, for a track's volume or pan, where the
// track is; the others get no node, go from the tree in one console line,
// and nothing is written to what their indices lead to. A knob without an
// identity loads by its indices, as ever. A track the plug-in inserts (as
// it makes a slot track anew) moves the knobs at and below it down with the
// tracks they named; the line names each knob by the index it stored, and
// says which lead past the project's last track (the master track stands
// at the index after it).
TEST_F(TimerSideUpdate, AKnobFromAnotherProjectIsTakenByItsIndicesOnlyWhereItsNameStands)
{
    MediaTrack* master = ReaperApi::GetMasterTrack(nullptr);
    ASSERT_EQ(ReaperApi::TrackFX_AddByName(master, "VST3: SimGain", false, -1), 0);
    MediaItem* item = sim.addItem(synthTrack);
    MediaItem_Take* take = sim.addTake(item, "Take");
    sim.addTakeFx(take, "VST3: SimGain");
    const juce::String filter = "VST3: SimFilter (Simulated Audio)";
    const juce::String gain = "VST3: SimGain (Simulated Audio)";
    // The track inserted after the last one: knobs at index 3 and below
    // move down one.
    const int inserted = ReaperApi::CountTracks(nullptr);
    ASSERT_EQ(inserted, 3);
    const struct
    {
        const char* text;
        int track, fx, param;
        juce::String name;
        std::optional<int> take; // a take effect of item 0
        bool identity;
        bool kept;
        bool pastLastTrack = false;
    } cases[] = {
        {"filter", 2, 0, 0, filter, {}, true, true},
        {"gain named, a filter there", 2, 0, 2, gain, {}, true, false},
        {"past the chain", 2, 3, 0, filter, {}, true, false},
        {"master effect", -1, 0, 0, gain, {}, true, true},
        {"master effect at the count", 3, 0, 1, gain, {}, true, true},
        {"master effect of another name", -1, 0, 0, filter, {}, true, false},
        {"master effect of another name at the count", 3, 0, 0, filter, {}, true, false},
        {"take effect", 2, 0, 0, gain, 0, true, true},
        {"take effect of another name", 2, 0, 1, filter, 0, true, false},
        {"no such take", 2, 0, 1, gain, 1, true, false},
        {"track pan", 1, -1, 3, "Pan 2", {}, true, true},
        {"master volume", -1, -1, 2, "Vol 0", {}, true, true},
        {"pan of a track not here", 7, -1, 3, "Pan 8", {}, true, false, true},
        {"effect past the last track", 4, 0, 0, filter, {}, true, false, true},
        {"no identity", 2, 0, 3, gain, {}, false, true},
    };
    std::vector<juce::ValueTree> knobs;
    int number = 0;
    for (const auto& c : cases)
    {
        auto knob = addKnob(++number, c.fx, c.param, 0.25);
        knob.setProperty(IDs::Track, c.track, nullptr);
        knob.setProperty(IDs::Name, c.name, nullptr);
        knob.setProperty(IDs::Text, c.text, nullptr);
        if (c.take)
        {
            knob.setProperty(IDs::Item, 0, nullptr);
            knob.setProperty(IDs::Take, *c.take, nullptr);
        }
        if (c.identity)
        {
            knob.setProperty(IDs::TrackGUID, juce::Uuid().toString().toUpperCase(), nullptr);
            knob.setProperty(IDs::FXGUID, juce::Uuid().toString().toUpperCase(), nullptr);
        }
        knobs.push_back(knob);
    }
    ReaperApi::InsertTrackAtIndex(inserted, true);
    graph.knobsFollowInsertedTrack(graph.paramsTree, inserted);
    ASSERT_EQ((int)knobs[12][IDs::Track], 8) << "the knobs moved";
    // What a dropped knob's indices lead to, which stays as it was.
    const auto filterGain = ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 2);
    const auto takeGainPan = ReaperApi::TakeFX_GetParamNormalized(take, 0, 1);
    const auto consoleBefore = sim.console();

    update();
    for (int block = 0; block < 3; ++block)
        audioPass();

    std::string elsewhere, notHere;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(knobs[i].getParent().isValid(), c.kept);
        EXPECT_EQ(nodeOf(knobs[i]) != nullptr, c.kept);
        auto& line = c.pastLastTrack ? notHere : elsewhere;
        if (!c.kept)
            line += std::string(line.empty() ? "" : ", ") + "\"" + c.text + "\" on \"" +
                    c.name.toStdString() + "\" at track index " + std::to_string(c.track);
    }
    EXPECT_EQ(sim.console().substr(consoleBefore.size()),
              "[Quorvel] Left out 8 knobs whose track or effect is not in this project, as "
              "something else stands where it was: " +
                  elsewhere + "; as the track is not in this project: " + notHere + "\n");
    EXPECT_EQ(graph.droppedKnobs.size(), 8);
    for (const auto& knob : knobs)
    {
        if (!knob.getParent().isValid())
        {
            EXPECT_EQ(graph.knobTracksAsStored.count(knob[IDs::id].toString()), 0u)
                << "a knob named in the line is done with";
        }
    }
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 2), filterGain);
    EXPECT_EQ(ReaperApi::TakeFX_GetParamNormalized(take, 0, 1), takeGainPan);
    // A knob kept stores the identity of what it found.
    EXPECT_EQ(knobs[0][IDs::TrackGUID].toString(), trackGuidHex(synthTrack));
    EXPECT_EQ(knobs[0][IDs::FXGUID].toString(), trackFxGuidHex(synthTrack, 0));
}

// A line for knobs all past the project's last track gives that reason alone.
TEST_F(TimerSideUpdate, KnobsLeftOutPastTheLastTrackAloneSayOnlyThat)
{
    auto knob = addKnob(1, 0, 0, 0.25);
    knob.setProperty(IDs::Track, 5, nullptr);
    knob.setProperty(IDs::Name, "VST3: SimFilter (Simulated Audio)", nullptr);
    knob.setProperty(IDs::Text, "Cutoff", nullptr);
    knob.setProperty(IDs::TrackGUID, juce::Uuid().toString().toUpperCase(), nullptr);
    knob.setProperty(IDs::FXGUID, juce::Uuid().toString().toUpperCase(), nullptr);
    const auto consoleBefore = sim.console();
    update();
    EXPECT_EQ(sim.console().substr(consoleBefore.size()),
              "[Quorvel] Left out 1 knob whose track or effect is not in this project, as the "
              "track is not in this project: \"Cutoff\" on \"VST3: SimFilter (Simulated "
              "Audio)\" at track index 5\n");
}

TEST_F(TimerSideUpdate, TheEndOfMappingModeRebuildsInTheSameUpdateItsStartDoesNot)
{
    ASSERT_TRUE(rebuild());
    auto addKnobQuietly = [this](int number)
    {
        auto knob = addKnob(number, 0, number);
        graph.needsRebuild = false;
        return knob;
    };

    const auto first = addKnobQuietly(1);
    graph.mappingNodeId = "macro-1";
    update();
    EXPECT_EQ(nodeOf(first), nullptr) << "starting mapping mode rebuilds nothing";

    graph.mappingNodeId = {};
    update();
    EXPECT_NE(nodeOf(first), nullptr);

    const auto second = addKnobQuietly(2);
    update();
    EXPECT_EQ(nodeOf(second), nullptr) << "ended once";
}

TEST_F(TimerSideUpdate, LinkSettingsAreReadEveryTickAndEachLinkDrawsOneArc)
{
    const auto knob = addKnob(1, 0, 1);
    auto first = addMacro(1);
    auto second = addMacro(2);
    auto entry = addEntry(first, knob, 0.4);
    auto other = addEntry(second, knob, 0.3);
    ASSERT_TRUE(rebuild());

    const struct
    {
        bool bipolar, direction, bypass;
        double maxOffset, minOffset;
        int arcs;
    } cases[] = {
        {false, false, false, 0.4, 0.0, 2}, {false, true, false, -0.4, -0.0, 2},
        {true, false, false, 0.2, -0.2, 2}, {true, true, false, -0.2, 0.2, 2},
        {false, false, true, 0, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bipolar << c.direction << c.bypass);
        entry.setProperty(IDs::Bipolar, c.bipolar, nullptr);
        entry.setProperty(IDs::Direction, c.direction, nullptr);
        entry.setProperty(IDs::Bypass, c.bypass, nullptr);
        batch.modArcs.clear();
        update();

        const auto arcs = arcsOf(knob);
        ASSERT_EQ(arcs.size(), c.arcs);
        if (c.bypass)
        {
            EXPECT_EQ(arcs[0]["controlId"].toString(), idOf(other));
            continue;
        }
        // In link order: the links toward the knob, as the graph holds them.
        const int firstIndex =
            graph.linkTrees.indexOf(entry) < graph.linkTrees.indexOf(other) ? 0 : 1;
        const auto arc = arcs[firstIndex];
        EXPECT_EQ(arc["controlId"].toString(), idOf(entry));
        EXPECT_NEAR((double)arc["maxOffset"], c.maxOffset, 1e-12);
        EXPECT_NEAR((double)arc["minOffset"], c.minOffset, 1e-12);
        EXPECT_EQ(juce::JSON::toString(arc, true).upToFirstOccurrenceOf(",", false, false),
                  "{\"controlId\": \"" + idOf(entry) + "\"");
    }

    // A depth edit reaches the link without a rebuild; a disabled link
    // neither reads its entry nor draws.
    auto* link = graph.links[graph.linkTrees.indexOf(entry)];
    entry.setProperty(IDs::Bypass, false, nullptr);
    entry.setProperty(IDs::ModDepth, 0.8, nullptr);
    entry.setProperty(IDs::Skew, 0.2, nullptr);
    update();
    EXPECT_FLOAT_EQ(link->depth.get(), 0.8f);
    EXPECT_FLOAT_EQ(link->skew.get(), 0.2f);
    link->enabled = false;
    entry.setProperty(IDs::ModDepth, 0.1, nullptr);
    batch.modArcs.clear();
    update();
    EXPECT_FLOAT_EQ(link->depth.get(), 0.8f);
    EXPECT_EQ(arcsOf(knob).size(), 1);
}

// A depth edited in the entry reaches the parameter on the next audio pass
// however little the total moves: below the write threshold, a pass that
// did not know of the edit would leave REAPER at the old total, a hair off
// what a restore writes.
TEST_F(TimerSideUpdate, ALinksDepthEditedInItsEntryIsWrittenHoweverLittleItMoves)
{
    const auto knob = addKnob(1, 0, 1, 0.3);
    auto macro = addMacro(1, 0.00035);
    auto entry = addEntry(macro, knob, 0.2);
    update();
    for (int block = 0; block < 3; ++block)
        audioPass();
    const auto parameter = [this]
    { return ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 1); };
    ASSERT_NEAR(parameter(), 0.3 + 0.00035 * 0.2, 1e-9);

    entry.setProperty(IDs::ModDepth, 0.0003, nullptr);
    update();
    audioPass();
    EXPECT_NEAR(parameter(), 0.3 + 0.00035 * 0.0003, 1e-9);
}

TEST_F(TimerSideUpdate, ValuesReachTheBatchWithTheirTextsAndUnknownIdsWithTheValueAlone)
{
    const auto knob = addKnob(1, 0, 1);
    ASSERT_TRUE(rebuild());
    graph.valuePushes = {{idOf(knob), 0.5, 0.75, {}},
                         {"knob-unknown", 0.2, 0.6, {}},
                         {"macro-plain", 0.3, -1.0, {}}};

    timer_side_update::addValuePushes(graph, batch);

    EXPECT_DOUBLE_EQ(batch.values[idOf(knob)], 0.5);
    EXPECT_EQ(batch.displayValues[idOf(knob)], "0.50");
    EXPECT_DOUBLE_EQ(batch.modDepths[idOf(knob)], 0.25);
    EXPECT_EQ(batch.modulatedDisplayValues[idOf(knob)], "0.75");
    EXPECT_EQ(graph.valuePushes[0].text, "0.50");

    EXPECT_DOUBLE_EQ(batch.values["knob-unknown"], 0.2);
    EXPECT_NEAR(batch.modDepths["knob-unknown"], 0.4, 1e-12);
    EXPECT_FALSE(batch.displayValues.contains("knob-unknown"));
    EXPECT_FALSE(batch.modulatedDisplayValues.contains("knob-unknown"));

    EXPECT_DOUBLE_EQ(batch.values["macro-plain"], 0.3);
    EXPECT_FALSE(batch.modDepths.contains("macro-plain"));
}

// A knob's texts are formatted again when its value changes; a text that
// changes while the value stays (here another effect took the knob's index,
// which has no text for it) reaches the batch within ten ticks, each knob's
// turn to have its texts checked.
TEST_F(TimerSideUpdate, TextsFollowAValueAtOnceAndATextChangeAloneWithinTenTicks)
{
    const auto knob = addKnob(1, 0, 1);
    ASSERT_TRUE(rebuild());
    const auto id = idOf(knob);
    const auto tick = [&](double value)
    {
        graph.valuePushes = {{id, value, value + 0.1, {}}};
        timer_side_update::addValuePushes(graph, batch);
        const auto texts = batch.displayValues[id] + " / " + batch.modulatedDisplayValues[id];
        batch.displayValues.clear();
        batch.modulatedDisplayValues.clear();
        return texts;
    };

    EXPECT_EQ(tick(0.5), "0.50 / 0.60");
    EXPECT_EQ(tick(0.5), "0.50 / 0.60");
    EXPECT_EQ(tick(0.7), "0.70 / 0.80");

    ReaperApi::TrackFX_AddByName(synthTrack, "VST3: SimGain", false, -1000);
    ReaperApi::TrackFX_Delete(synthTrack, 1);
    int ticks = 1;
    while (tick(0.7) != " / " && ticks <= 20)
        ++ticks;
    EXPECT_LE(ticks, 10);
    EXPECT_EQ(tick(0.7), " / ") << "and stays";
}

TEST_F(TimerSideUpdate, TreeWritesAreMadeAndPropertyPushesGoOnlyToAnOpenPage)
{
    const auto macro = addMacro(1);
    graph.treeWrites = {{macro, IDs::Value, 0.7}};
    timer_side_update::applyTreeWrites(graph);
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.7);

    graph.lfoPropPushes = {{"lfo-1", "freeRate", 0.25, {}, false},
                           {"lfo-1", "rate", 0.0, "1/4", true}};
    timer_side_update::sendLfoPropPushes(graph, batch);
    RecordingWebView page;
    batch.webView = &page;
    timer_side_update::sendLfoPropPushes(graph, batch);
    ASSERT_EQ(page.scripts.size(), 2);
    EXPECT_TRUE(page.scripts[0].startsWith("window.handleLfoPropUpdate('")) << page.scripts[0];
    EXPECT_TRUE(page.scripts[0].endsWith(":0.250000}')")) << page.scripts[0];
    EXPECT_TRUE(page.scripts[1].contains("1/4")) << page.scripts[1];
}

TEST_F(TimerSideUpdate, OneUpdateHandsTheBatchAKnobsValueTextsDepthAndArc)
{
    const auto knob = addKnob(1, 0, 1, 0.3);
    auto macro = addMacro(1);
    addEntry(macro, knob, 0.4);
    ASSERT_TRUE(rebuild());
    nodeOf(knob)->total = 0.7; // as the audio pass left it

    update();

    const auto id = idOf(knob);
    EXPECT_DOUBLE_EQ(batch.values[id], 0.3);
    EXPECT_EQ(batch.displayValues[id], "0.30");
    EXPECT_NEAR(batch.modDepths[id], 0.4, 1e-12);
    EXPECT_EQ(batch.modulatedDisplayValues[id], "0.70");
    EXPECT_EQ(arcsOf(knob).size(), 1);
}
