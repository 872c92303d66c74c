// The shrinker's search on its own, in a world whose fault is known: the
// shortest sequence it finds is the fault's events and the failing step, in
// the order they were played, whether candidates replay one at a time with
// the project folder put back after each or beside the world that plays on,
// each in a folder of its own; and where the failing step names a node as
// "@lfo<n>", the shortened sequence still names the node the fault needs,
// however many nodes made before it are left out (in one run, or as every
// event of one name at once) and wherever a reopen counted the nodes anew,
// even where a delete left out leaves one more node for the reopen to count,
// or where one event made two of them.
// With two jobs or three, the candidates of later runs replay beside those
// of earlier ones. In the instance's own world, a REAPER step names the
// track and effect it acts on alike.

#include "Shrinker.h"

#include "TruthSupport.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Fault
{
    const char* name;
    int length;                  // events before the last, "e0" to "e<length-1>"
    std::set<int> needed;        // the failing step fails this way only after these
    std::set<int> otherwiseKind; // without one of these it fails another way
    int stopAt = -1;             // the failing step, when not the last
    std::vector<int> expected;
    // Events that make a node ("lfo-e<i>"), and the one whose node the
    // failing step has to name for the fault ("@lfo<n>" in the sequence).
    std::set<int> makers = {};
    int named = -1;
    // An event that reopens the project: the nodes still there are counted
    // anew, in the reverse order.
    int reopenAt = -1;
    // Events of one name ("noise"), that the fault does without.
    std::set<int> noise = {};
    // Events that delete the node an earlier maker made (by maker): its
    // number stays until a reopen, which no longer counts it.
    std::map<int, int> deletes = {};
    // Makers that make two nodes at once (the second "lfo-e<i>-<n>-twin"),
    // and whether the failing step has to name the second of `named`'s.
    std::set<int> twins = {};
    bool namedTwin = false;
};

// Fails at "stop" once every needed event was played (and it names the
// needed node), and only where the check includes the restore (as a
// candidate's last step does). Every event
// is written to a file in its folder too, and every check holds the file to
// what it played: a replay that shares the folder with another process, or
// finds it as another one left it, fails there, and on another thing.
class FaultyWorld : public truth::ReplayedWorld
{
public:
    explicit FaultyWorld(const Fault& known) : fault(known) {}

    void play(const truth::PageEvent& event) override
    {
        played.push_back(event.name.toStdString());
        std::ofstream(folder() + "/played", std::ios::app) << played.back() << "\n";
        naming = {};
        const auto resolved = [this](const juce::var& symbol)
        {
            const auto n =
                (size_t)symbol.toString().fromFirstOccurrenceOf("@lfo", false, false).getIntValue();
            return n < ids.size() ? ids[n] : juce::String("missing");
        };
        if (event.payload["make"].toString() == "lfo")
        {
            const auto id = "lfo-" + event.name + "-" + juce::String((int)played.size());
            for (const auto& made : event.payload["twin"] ? juce::StringArray{id, id + "-twin"}
                                                          : juce::StringArray{id})
            {
                ids.push_back(made);
                alive.push_back(made);
                naming.ids.push_back(made);
            }
        }
        else if (event.name == "reopen")
        {
            ids.assign(alive.rbegin(), alive.rend());
            naming = {true, ids};
        }
        else if (event.payload.hasProperty("delete"))
            alive.erase(std::remove(alive.begin(), alive.end(), resolved(event.payload["delete"])),
                        alive.end());
        else if (event.payload.hasProperty("node"))
            stopNamed = resolved(event.payload["node"]);
    }

    truth::Naming named() const override { return naming; }

    juce::String check(bool withRestore) override
    {
        std::vector<std::string> written;
        std::ifstream file(folder() + "/played");
        for (std::string line; std::getline(file, line);)
            written.push_back(line);
        if (written != played)
            return "live:  track 0 \"played\" events=" + juce::String((int)played.size()) +
                   "\nfresh: track 0 \"played\" events=" + juce::String((int)written.size()) + "\n";
        if (!withRestore || played.back() != "stop")
            return {};
        const auto has = [this](int event) {
            return std::find(played.begin(), played.end(), "e" + std::to_string(event)) !=
                   played.end();
        };
        if (!std::all_of(fault.needed.begin(), fault.needed.end(), has))
            return {};
        if (fault.named >= 0 && (!stopNamed.startsWith("lfo-e" + juce::String(fault.named) + "-") ||
                                 stopNamed.endsWith("-twin") != fault.namedTwin))
            return {};
        const bool sameKind =
            std::all_of(fault.otherwiseKind.begin(), fault.otherwiseKind.end(), has);
        return sameKind ? "live:  modulator env-1 Attack=0.76\nfresh: modulator env-1 Attack=0.89\n"
                        : "live:  modulator env-1 Decay=0.3\nfresh: modulator env-1 Decay=0.2\n";
    }

    std::string folder() const override { return own.path(); }

private:
    const Fault& fault;
    TemporaryFolder own;
    std::vector<std::string> played;
    std::vector<juce::String> ids;   // in the order they are counted
    std::vector<juce::String> alive; // in the order they were made
    truth::Naming naming;
    juce::String stopNamed;
};

// The symbol of the node `maker` made (its second, for a twin), as the
// world counts them when event `at` comes.
juce::String symbolAt(const Fault& fault, int at, int maker, bool twin = false)
{
    std::vector<std::pair<int, bool>> counted;
    for (const int made : fault.makers)
    {
        const bool gone = std::any_of(fault.deletes.begin(), fault.deletes.end(),
                                      [&](const auto& d)
                                      { return d.second == made && d.first < fault.reopenAt; });
        const bool reopened = fault.reopenAt >= 0 && made < fault.reopenAt && fault.reopenAt < at;
        if (made >= at || (reopened && gone))
            continue;
        for (const bool second : {false, true})
            if (!second || fault.twins.count(made) > 0)
                counted.insert(reopened ? counted.begin() : counted.end(), {made, second});
    }
    const auto found = std::find(counted.begin(), counted.end(), std::pair{maker, twin});
    return "@lfo" + juce::String(found - counted.begin());
}

truth::Sequence sequenceOf(const Fault& fault)
{
    truth::Sequence sequence;
    const auto event = [&fault](int i) -> truth::PageEvent
    {
        if (i == fault.stopAt || i == fault.length)
        {
            if (fault.named < 0)
                return {"stop", {}};
            auto* payload = new juce::DynamicObject();
            payload->setProperty("node", symbolAt(fault, i, fault.named, fault.namedTwin));
            return {"stop", juce::var(payload)};
        }
        if (i == fault.reopenAt)
            return {"reopen", {}};
        juce::var payload;
        if (fault.makers.count(i) > 0 || fault.deletes.count(i) > 0)
        {
            auto* object = new juce::DynamicObject();
            if (fault.makers.count(i) > 0)
            {
                object->setProperty("make", "lfo");
                object->setProperty("twin", fault.twins.count(i) > 0);
            }
            else
                object->setProperty("delete", symbolAt(fault, i, fault.deletes.at(i)));
            payload = juce::var(object);
        }
        return {fault.noise.count(i) > 0 ? "noise" : "e" + juce::String(i), payload};
    };
    for (int i = 0; i <= fault.length; ++i)
        sequence.push_back(event(i));
    return sequence;
}

std::vector<std::string> namesOf(const truth::Sequence& sequence)
{
    std::vector<std::string> names;
    for (const auto& event : sequence)
        names.push_back(event.name.toStdString());
    return names;
}
} // namespace

TEST(OneTruthShrink, FindsAKnownFaultsEventsWithCandidatesAsideOrBesideTheWorld)
{
    const std::vector<Fault> faults = {
        {"two events far apart", 40, {3, 29}, {}, -1, {3, 29}},
        {"the first event", 64, {0}, {}, -1, {0}},
        {"a run of three", 30, {5, 6, 7}, {}, -1, {5, 6, 7}},
        {"the failing step alone", 50, {}, {}, -1, {}},
        {"an event without which it fails on another setting", 33, {10}, {20}, -1, {10, 20}},
        {"a failing step before the end", 40, {2}, {}, 20, {2}},
        {"a node made after others", 30, {12}, {}, -1, {12}, {3, 8, 12, 20}, 12},
        {"a node counted anew by a reopen", 40, {2}, {}, -1, {2}, {2, 5, 11, 17, 30}, 2, 20},
        {"a node made among nodes made by events of one name",
         40,
         {12},
         {},
         -1,
         {12},
         {1, 4, 9, 12, 15, 30},
         12,
         -1,
         {1, 2, 4, 6, 9, 15, 21, 30, 33}},
        // Without the delete the deleted node is counted at the reopen too,
        // before the needed ones: the stop's "@lfo0" names it, unless the
        // candidate counts as its own world does.
        {"a node counted anew by a reopen after a delete left out",
         30,
         {2, 5, 11},
         {},
         -1,
         {2, 5, 11},
         {2, 5, 11},
         5,
         20,
         {},
         {{14, 11}}},
        {"the second of two nodes one event made, counted anew by a reopen",
         30,
         {5},
         {},
         -1,
         {5},
         {2, 5, 11},
         5,
         20,
         {},
         {},
         {5},
         true},
    };
    for (const int jobs : {1, 2, 3})
        for (const auto& fault : faults)
        {
            SCOPED_TRACE(std::string(fault.name) + ", " + std::to_string(jobs) + " at once");
            const truth::WorldMaker make = [&fault]
            { return std::make_unique<FaultyWorld>(fault); };
            std::vector<std::string> expected;
            for (const int event : fault.expected)
                expected.push_back("e" + std::to_string(event));
            expected.push_back("stop");
            EXPECT_EQ(namesOf(truth::shrink(sequenceOf(fault), 400, make, jobs)), expected);
        }
}

namespace
{
// The instance's world, failing once the track named "Target" holds an
// effect whose first parameter REAPER set to 0.77 (and only then: a slider
// that lands on another track leaves it passing).
class TargetTrackWorld : public truth::ReplayedWorld
{
public:
    void play(const truth::PageEvent& event) override { world.play(event); }
    truth::Naming named() const override { return world.named(); }
    std::string folder() const override { return world.folder(); }

    juce::String check(bool) override
    {
        auto* state = simreaper::State::active();
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        for (const auto* track : truth::liveTracks(state->current))
            if (track->name == "Target")
                for (const auto* fx : truth::liveFx(track->fx))
                    if (std::abs(fx->params[0].normalized - 0.77) < 1e-9)
                        return "live:  fx \"Target\" x=0.77\nfresh: fx \"Target\" x=0.5\n";
        return {};
    }

private:
    truth::TruthWorld world;
};
} // namespace

// A REAPER step names its track and effect as nodes are named, by the step
// that made them: leaving out the tracks and effects made before them moves
// the slider onto no other track, so the shortest sequence is the target
// track's insert, its effect and the slider.
TEST(OneTruthShrink, AReaperStepKeepsTheTrackAndEffectItNamed)
{
    const auto sequence = truth::fromText(R"([
        {"name": "@TRACK_INSERT", "payload": {"index": 1, "name": "A"}},
        {"name": "@FX_ADD", "payload": {"track": "@track4", "name": "VST3: SimGain"}},
        {"name": "@TRACK_INSERT", "payload": {"index": 1, "name": "B"}},
        {"name": "@TRACK_INSERT", "payload": {"index": 2, "name": "Target"}},
        {"name": "@FX_ADD", "payload": {"track": "@track6", "name": "VST3: SimFilter"}},
        {"name": "@TRACK_INSERT", "payload": {"index": 1, "name": "C"}},
        {"name": "@SLIDER", "payload": {"track": "@track6", "fx": "@fx3", "param": 0, "value": 0.77}}
    ])");
    const truth::WorldMaker make = [] { return std::make_unique<TargetTrackWorld>(); };
    ASSERT_TRUE(truth::replay(sequence, make).has_value()) << "the whole sequence fails";
    const auto shrunk = truth::shrink(sequence, 100, make, 1);
    EXPECT_EQ(namesOf(shrunk), (std::vector<std::string>{"@TRACK_INSERT", "@FX_ADD", "@SLIDER"}));
    EXPECT_EQ(shrunk.front().payload["name"].toString(), "Target");
}
