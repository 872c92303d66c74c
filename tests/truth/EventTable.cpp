// The events the checker draws: one row for each page event a user can send
// and for each of the host's and REAPER's steps, with its weight and a maker
// of its payload drawn from the current editor state document and project.
// A new event is one row. Left out: what only the page itself sends with no
// gesture behind it ("componentAdded", "debugProjectTree"), what leaves the
// program (OPEN_URL, OPEN_PATCH_FOLDER, FORWARD_KEY_TO_REAPER) and what
// writes the user's own settings and themes (SET_GLOBAL_SETTING,
// themeEditorAction and the theme library's saves and deletes).

#include "TruthSupport.h"
#include "TruthWorld.h"

#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/graph/ModulationDestination.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace truth
{
namespace
{
// What a payload maker draws from.
struct Drawn
{
    // The generator and the mix are kept by reference, so both must outlive this object.
    // TruthWorld::draw builds one on its stack for each draw, fills the lists below from the
    // current state and hands it to the makers.
    Drawn(std::mt19937& r, const EventMix& m, std::function<juce::String(const juce::String&)> s)
        : random(r), mix(m), symbolOf(std::move(s))
    {
    }
    // The caller's generator, not a copy: each roll moves it on. A maker that gains or loses a
    // roll therefore shifts every event a given seed draws after it.
    std::mt19937& random;
    // The makers read its switches themselves (lfoSettings, reaperEdits, undo, and
    // "@PROPERTY_LINK" in leftOut). Rows left out by name are handled earlier, by their weight in
    // TruthWorld::draw.
    const EventMix& mix;
    // Turns an id of the document into the name a sequence uses for it. The node, slot and edge
    // lists below hold plain ids, so an id has to pass through here before it goes into a payload;
    // track and effect names have done so already.
    std::function<juce::String(const juce::String&)> symbolOf;
    // What a node's setting holds now ("value" of a macro or knob, an LFO's
    // or envelope's setting by its name), where it holds a number.
    std::function<std::optional<double>(const juce::String&, const juce::String&)> currentOf =
        [](const juce::String&, const juce::String&) { return std::optional<double>(); };
    // A parameter REAPER's slider edit may move: the track and the effect
    // (as a sequence names them, "@track<n>" and "@fx<n>"), the parameter and
    // what it holds.
    struct SliderTarget
    {
        // Both are sequence names already and go into a payload as they are, without symbolOf.
        juce::String track, fx;
        int param = 0;
        // Normalized, as TrackFX_GetParamNormalized gives it, so near() can take it as it is.
        double value = 0.0;
    };
    // The parameter the step just played moved by a gesture or a typed
    // value: a knob's target or the slider of a macro's, LFO's or
    // envelope's carrier.
    std::optional<SliderTarget> gestured;
    // One entry for each binding whose target was found on a track. Two knobs on one parameter
    // enter it twice, which doubles its chance.
    std::vector<SliderTarget> knobTargets;
    // Plain ids, sorted by TruthWorld::draw. freeLfos is a part of lfos, envelopes are in envs and
    // not in lfos, and all holds every node except the comment boxes, which are in comments alone.
    std::vector<juce::String> macros, lfos, freeLfos, envs, knobs, controls, all, comments, slots;
    // Keyed by slot id. Unlike all, the lists here include the comment boxes.
    std::map<juce::String, std::vector<juce::String>> nodesOfSlot;
    struct Edge
    {
        juce::String source, target, handle;
    };
    // Ends are plain ids here too; deleteItems names them through symbolOf.
    std::vector<Edge> edges;
    // REAPER's tracks: each one's index and name in a sequence
    // ("@track<n>"), effects (their names, "@fx<n>", and own parameter
    // counts) and whether it is the host's or a slot's.
    struct Track
    {
        int index = 0;
        juce::String symbol;
        // fx, params and carrier run in parallel: entry n of each describes the same effect. They
        // are filled together, so a maker may check the size of one and index another.
        std::vector<juce::String> fx;
        std::vector<int> params;
        // True for an effect of type "JS", which is how the draw tells a carrier from a plug-in.
        std::vector<bool> carrier;
        bool own = false; // the host track or a slot track
    };
    // In project order. The draw looks a track up by its position here, so entries must not be
    // sorted or skipped while the list is filled.
    std::vector<Track> tracks;

    // Gives 0 to n - 1. n must not be 0, as that would be a division by zero, so callers check a
    // list for being empty before they roll its size.
    unsigned roll(unsigned n) { return (unsigned)(random() % n); }
    // Gives the sequence name of a random entry. From an empty list it gives the literal "none",
    // so a maker without a check of its own still sends an event, one that names no listed node;
    // makers that need a real one return nothing first.
    juce::String pick(const std::vector<juce::String>& from)
    {
        return from.empty() ? juce::String("none") : symbolOf(from[roll((unsigned)from.size())]);
    }
    // A value on a grid of 0.01 from 0 to 1. A roll of 374 becomes 37.4, rounds to 37 and gives
    // 0.37. The two ends come up about half as often as the other values: 0 takes the rolls 0 to 4
    // and 1 takes 995 to 1000, while the ones between take ten rolls each.
    double unit() { return std::round(roll(1001) / 10.0) / 100.0; }
    // A value a small step off `from`: below, at and just past the steps
    // under which a write is held back (0.0001 and 0.001), up or down.
    double near(double from)
    {
        static const double steps[] = {0.00004, 0.0001, 0.00013, 0.0004, 0.0008, 0.001, 0.0013};
        const double step = steps[roll(7)] * (coin() ? 1.0 : -1.0);
        // A step that would leave the range 0 to 1 is taken the other way instead of being
        // clamped, since a clamp at an end would give back the held value and no change at all.
        // From 1.0 a step of +0.001 gives 0.999. This needs `from` itself to lie in the range.
        const double to = from + step >= 0.0 && from + step <= 1.0 ? from + step : from - step;
        // Six decimals keep the smallest step of 0.00004 whole and drop the noise of the addition,
        // so 0.37 and 0.00013 give 0.37013.
        return std::round(to * 1.0e6) / 1.0e6;
    }
    // Values a drag goes through: one drag in four moves a little off what
    // the setting holds, each value a small step off the one before.
    juce::Array<juce::var> dragged(const juce::String& id, const juce::String& prop, int count)
    {
        juce::Array<juce::var> values;
        // The setting is looked up by its plain id, so callers pass what pickId gave them, not a
        // sequence name. A setting that holds no number falls back to values on the grid, even
        // when the roll chose small steps.
        const auto now = roll(4) == 0 ? currentOf(id, prop) : std::optional<double>();
        // The 0.0 is a filler: `at` is read only when the setting holds a number. Each pass below
        // stores its value back into it, so a drag wanders, for example from a held 0.3 to 0.3004
        // and then to 0.3003.
        double at = now.value_or(0.0);
        for (int n = 0; n < count; ++n)
            values.add(now.has_value() ? (at = near(at)) : unit());
        return values;
    }
    // Like pick, but gives the plain id. Makers that need both the value a node holds and its name
    // in the payload draw the id once here and then call symbolOf on it; two separate picks could
    // name two different nodes.
    juce::String pickId(const std::vector<juce::String>& from)
    {
        return from.empty() ? juce::String() : from[roll((unsigned)from.size())];
    }
    // 0 to 1100 in steps of 100. The grid is coarse, so nodes often land on the same spot.
    int place() { return (int)roll(12) * 100; }
    bool coin() { return roll(2) == 0; }
    // Gives a random track that is neither the host's nor a slot's, or null if there is none. The
    // pointer goes into tracks and holds as long as that list is unchanged.
    const Track* userTrack()
    {
        std::vector<const Track*> users;
        for (const auto& track : tracks)
            if (!track.own)
                users.push_back(&track);
        return users.empty() ? nullptr : users[roll((unsigned)users.size())];
    }
    // A curve of two to five points, evenly spaced from x = 0 to x = 1 with random heights. With
    // four points x is 0, 1/3, 2/3 and 1, so the points are in order and both ends of the curve
    // are set.
    juce::var anchors()
    {
        juce::Array<juce::var> points;
        const int count = 2 + (int)roll(4);
        for (int i = 0; i < count; ++i)
            points.add(object({{"x", count == 1 ? 0.0 : (double)i / (count - 1)},
                               {"y", unit()},
                               {"tension", 0}}));
        return points;
    }
};

using Made = std::optional<PageEvent>;
using Maker = Made (*)(Drawn&);
// A maker returns nothing when the world lacks what its event needs, such as a knob to turn.
// TruthWorld::draw then rolls a new row, so the share a row really gets depends on what is in the
// project.
struct Row
{
    // The name that EventMix::leftOut is matched against.
    const char* name;
    // The share of the rolls relative to the sum of all weights still in the mix, so a new row
    // makes every other one a little rarer.
    int weight;
    Maker make;
};

// Wraps an event as a maker's result; a maker with nothing to send returns an empty Made instead.
Made event(const char* name, juce::var payload)
{
    return PageEvent{name, std::move(payload)};
}

// Links a random source either to a knob or to a property of an LFO or envelope. Source and target
// are picked separately, so with LFOs as sources an LFO may be linked to itself.
Made connectTo(Drawn& d, const std::vector<juce::String>& sources)
{
    // A knob's input, or a property of an LFO or envelope.
    static const char* handles[] = {"input", "morph", "env-attack", "env-decay", "env-sustain"};
    if (sources.empty())
        return {};
    // "@PROPERTY_LINK" is no row of the table. Leaving it out drops just this maker's property
    // links and keeps those to knobs.
    const bool properties = !d.mix.leftOut.contains("@PROPERTY_LINK");
    // With knobs present half of the links go to one, and all of them when property links are left
    // out or there is no LFO or envelope to take one. This form carries no targetHandle.
    if (!d.knobs.empty() && (d.coin() || !properties || (d.lfos.empty() && d.envs.empty())))
        return event("DIRECT_KNOB_CONNECTION",
                     object({{"sourceId", d.pick(sources)}, {"targetId", d.pick(d.knobs)}}));
    // With both kinds present a coin decides; with one kind it is that one. If there is neither,
    // env is false and lfos is empty, which the next check catches.
    const bool env = !d.envs.empty() && (d.lfos.empty() || d.coin());
    if (!properties || (!env && d.lfos.empty()))
        return {};
    // The index depends on the order of handles: an LFO takes the first two entries, an envelope
    // the three from index 2 on. A handle added in the middle would move both ranges.
    const auto handle = env ? handles[2 + d.roll(3)] : handles[d.roll(2)];
    return event("DIRECT_KNOB_CONNECTION", object({{"sourceId", d.pick(sources)},
                                                   {"targetId", d.pick(env ? d.envs : d.lfos)},
                                                   {"targetHandle", handle}}));
}

// Five equal cases by `which`: 0 the mode, 1 the rate as a division, 2 the free rate, 3 a trigger
// setting and 4 the morph. Cases 2 and 4 send a list in "vals", one value for each step of the
// drag, the others a single "val".
Made lfoGesture(Drawn& d)
{
    if (!d.mix.lfoSettings || d.lfos.empty())
        return {};
    static const char* modes[] = {"SYNC", "FREE"};
    static const char* rates[] = {"1/4", "1/8", "1/16", "1"};
    static const char* flags[] = {"triggerPlay", "triggerRetrig", "triggerGate", "oneshot"};
    const auto which = d.roll(5);
    if (which == 3)
    {
        // A trigger switch, the one-shot switch or a trigger note.
        const auto flag = d.roll(6);
        // Rolls 0 to 3 pick one of the four switches and take a boolean; 4 and 5 are the low and
        // high note and take 0 to 127. The two notes are drawn apart from each other, so the low
        // one may end up above the high one.
        const juce::String prop = flag < 4    ? flags[flag]
                                  : flag == 4 ? "triggerMidiNoteLow"
                                              : "triggerMidiNoteHigh";
        const juce::var value = flag < 4 ? juce::var(d.coin()) : juce::var((int)d.roll(128));
        return event("@LFO_GESTURE",
                     object({{"nodeId", d.pick(d.lfos)}, {"prop", prop}, {"val", value}}));
    }
    if (which == 4)
    {
        // The morph slider dragged over a few ticks.
        const auto id = d.pickId(d.lfos);
        // The id was drawn plain because dragged() looks up the held morph by it; the payload then
        // gets the name of the same node.
        return event("@LFO_GESTURE",
                     object({{"nodeId", d.symbolOf(id)},
                             {"prop", "morphValue"},
                             {"vals", d.dragged(id, "morphValue", 1 + (int)d.roll(3))}}));
    }
    if (which == 2)
    {
        // The rate slider of a free LFO dragged over a few ticks.
        if (d.freeLfos.empty())
            return {};
        // Drawn from freeLfos and not from lfos. With no free LFO this case gives nothing, and the
        // draw starts over with a new row.
        const auto id = d.pickId(d.freeLfos);
        return event("@LFO_GESTURE",
                     object({{"nodeId", d.symbolOf(id)},
                             {"prop", "freeRate"},
                             {"vals", d.dragged(id, "freeRate", 1 + (int)d.roll(3))}}));
    }
    // The mode is switched for any LFO, free or not, so a later draw may find an LFO added to or
    // gone from freeLfos.
    const juce::var value = which == 0 ? juce::var(modes[d.roll(2)]) : juce::var(rates[d.roll(4)]);
    return event("@LFO_GESTURE", object({{"nodeId", d.pick(d.lfos)},
                                         {"prop", which == 0 ? "mode" : "rate"},
                                         {"val", value}}));
}

// Envelopes share the event name "@LFO_GESTURE" with LFOs and are told apart by the node and the
// property. Here each gesture is one "val", never a list.
Made envGesture(Drawn& d)
{
    if (!d.mix.lfoSettings || d.envs.empty())
        return {};
    // A stage slider (ms / 2500, the sustain a level), the length, a
    // trigger flag or the one-shot switch.
    static const char* props[] = {"envDelay",    "envAttack",   "envHold",   "envDecay",
                                  "envSustain",  "envRelease",  "envLength", "triggerRetrig",
                                  "triggerGate", "triggerPlay", "oneshot"};
    // The eleven properties are equally likely: six stages, the length, three triggers and the
    // one-shot.
    const juce::String prop = props[d.roll(11)];
    const auto id = d.pickId(d.envs);
    // Switches get a boolean, the length 0.25 to 3.0 in steps of 0.25, and the stages a value from
    // 0 to 1. The stage value is a drag of one step, which gives it the same one in four chance of
    // a small step off the held value as an LFO's sliders.
    const juce::var value = prop.startsWith("trigger") || prop == "oneshot" ? juce::var(d.coin())
                            : prop == "envLength" ? juce::var(0.25 * (1 + d.roll(12)))
                                                  : d.dragged(id, prop, 1)[0];
    return event("@LFO_GESTURE",
                 object({{"nodeId", d.symbolOf(id)}, {"prop", prop}, {"val", value}}));
}

// Two draws in five delete one node, two delete one link and one clears a whole slot. A case with
// nothing to delete gives no event rather than trying the next case.
Made deleteItems(Drawn& d)
{
    switch (d.roll(5))
    {
    case 0:
    case 1:
        if (d.all.empty())
            return {};
        return event("REQUEST_DELETE_ITEMS",
                     object({{"nodes", juce::Array<juce::var>{object({{"id", d.pick(d.all)}})}}}));
    case 2:
    case 3:
    {
        if (d.edges.empty())
            return {};
        const auto& edge = d.edges[d.roll((unsigned)d.edges.size())];
        // A link is named by the nodes at its two ends, without its handle.
        return event("REQUEST_DELETE_ITEMS", object({{"source", d.symbolOf(edge.source)},
                                                     {"target", d.symbolOf(edge.target)}}));
    }
    default:
    {
        // The slot menu's clear: a delete of every node of the slot.
        const auto& members =
            d.nodesOfSlot[d.slots.empty() ? juce::String()
                                          : d.slots[d.roll((unsigned)d.slots.size())]];
        if (members.empty())
            return {};
        // The members come from nodesOfSlot, so the slot's comment boxes are deleted along with
        // its nodes; the single delete above draws from all and does not reach them.
        juce::Array<juce::var> nodes;
        for (const auto& id : members)
            nodes.add(object({{"id", d.symbolOf(id)}}));
        return event("REQUEST_DELETE_ITEMS", object({{"nodes", nodes}}));
    }
    }
}

// Up to `most` distinct nodes, already as sequence names. A repeated pick is dropped, so asking
// for three may give one. About one pick in four is a comment box if there are some. The result is
// empty only when all is empty, even if there are comment boxes, so callers check all first.
juce::Array<juce::var> someNodes(Drawn& d, int most)
{
    juce::Array<juce::var> nodeIds;
    for (int n = 1 + (int)d.roll((unsigned)most); n > 0 && !d.all.empty(); --n)
        nodeIds.addIfNotAlreadyThere(
            d.pick(d.roll(4) == 0 && !d.comments.empty() ? d.comments : d.all));
    return nodeIds;
}

// One maker for the six "@TRACK_" and "@FX_" rows, told apart by name. The checks grow stricter on
// the way down: an insert needs no user track, a delete, a move and an added effect need one, and
// the last two need an effect on it.
Made trackEdit(Drawn& d, const char* name)
{
    if (!d.mix.reaperEdits)
        return {};
    // Confines these edits to the user's tracks, so that the host's track, the slot tracks and the
    // carriers on them are not deleted or moved by them.
    const auto* track = d.userTrack();
    const juce::String which(name);
    // Handled before the null check, as a track can be inserted into a project without a user
    // track. The index runs from 1 to the number of tracks: never in front of the first one, and
    // at most behind the last.
    if (which == "@TRACK_INSERT")
        return event(name, object({{"index", 1 + (int)d.roll((unsigned)d.tracks.size())},
                                   {"name", "T" + juce::String(d.roll(9))}}));
    if (track == nullptr)
        return {};
    if (which == "@TRACK_DELETE")
        return event(name, object({{"track", track->symbol}}));
    if (which == "@TRACK_MOVE")
        return event(name, object({{"track", track->symbol},
                                   {"index", 1 + (int)d.roll((unsigned)d.tracks.size())}}));
    if (which == "@FX_ADD")
        return event(name, object({{"track", track->symbol},
                                   {"name", d.coin() ? "VST3: SimFilter" : "VST3: SimGain"}}));
    if (track->params.empty())
        return {};
    // Rolled on the size of params, which equals that of fx, so the index fits both.
    const auto fx = track->fx[d.roll((unsigned)track->params.size())];
    if (which == "@FX_REMOVE")
        return event(name, object({{"track", track->symbol}, {"fx", fx}}));
    // What is left is "@FX_MOVE". The new index stays within the effects already there and may be
    // the one the effect has now, a move that changes nothing.
    return event(name, object({{"track", track->symbol},
                               {"fx", fx},
                               {"index", (int)d.roll((unsigned)track->params.size())}}));
}

// A slider moved in REAPER: a carrier's on a slot track, or a user's
// effect parameter.
Made slider(Drawn& d)
{
    if (!d.mix.reaperEdits)
        return {};
    // Right after a gesture mostly the parameter it moved, otherwise often a
    // knob's target: a value of its own or one a little off what it holds.
    const Drawn::SliderTarget* target = nullptr;
    // Two in three follow the gesture. The rest go on to the knob targets, where the same
    // parameter may come up again.
    if (d.gestured.has_value() && d.roll(3) != 0)
        target = &*d.gestured;
    else if (!d.knobTargets.empty() && d.coin())
        target = &d.knobTargets[d.roll((unsigned)d.knobTargets.size())];
    // One value in three is a small step off the held one, the others are on the grid.
    if (target != nullptr)
        return event("@SLIDER",
                     object({{"track", target->track},
                             {"fx", target->fx},
                             {"param", target->param},
                             {"value", d.roll(3) == 0 ? d.near(target->value) : d.unit()}}));
    // Without a target any slider will do. Carriers and the user's effects are listed apart so
    // that their shares do not depend on how many there are. A plug-in on the host's or a slot's
    // own track that is no carrier goes into neither list, nor does an effect without parameters.
    std::vector<std::pair<const Drawn::Track*, size_t>> carriers, others;
    for (const auto& track : d.tracks)
        for (size_t fx = 0; fx < track.params.size(); ++fx)
            if (track.params[fx] > 0 && (track.carrier[fx] || !track.own))
                (track.carrier[fx] ? carriers : others).emplace_back(&track, fx);
    // Two in three are carriers when both lists have entries; otherwise the one that has some is
    // used.
    const auto& from = !carriers.empty() && (others.empty() || d.roll(3) != 0) ? carriers : others;
    if (from.empty())
        return {};
    const auto [track, fx] = from[d.roll((unsigned)from.size())];
    // At most the first three parameters are moved. Effects with none were skipped above, so the
    // bound given to roll is at least 1.
    return event("@SLIDER",
                 object({{"track", track->symbol},
                         {"fx", track->fx[fx]},
                         {"param", (int)d.roll((unsigned)std::min(track->params[fx], 3))},
                         {"value", d.unit()}}));
}

// Undos or redos in a row, as fast as the keys repeat; one burst in three
// turns back with the other key before the next tick ("then": an undo and a
// redo in one tick).
Made burst(Drawn& d, const char* name)
{
    if (!d.mix.undo)
        return {};
    // Each key is pressed one to three times, so the turn back may undo the burst in part,
    // exactly, or try to go further than it went.
    if (d.roll(3) == 0)
        return event(name, object({{"times", 1 + (int)d.roll(3)}, {"then", 1 + (int)d.roll(3)}}));
    // A plain burst is two to six presses of one key. Single presses come from the branch above or
    // from the REQUEST_UNDO and REQUEST_REDO rows.
    return event(name, object({{"times", 2 + (int)d.roll(5)}}));
}

// Built once, at the first call, and shared by all draws. The makers are plain function pointers,
// so a lambda here must not capture anything; all it may use comes in through Drawn.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"requestAddComponent", 36,
         [](Drawn& d) -> Made
         {
             static const char* kinds[] = {"macro", "lfo", "env", "lastTouched"};
             // 3, 4 and 5 all become index 3, so half of the added components are "lastTouched"
             // and the other three kinds share the other half. Knobs come from that kind, and many
             // other rows need a knob.
             const auto kind = d.roll(6);
             return event(
                 "requestAddComponent",
                 object({{"type", kinds[std::min(kind, 3u)]}, {"x", d.place()}, {"y", d.place()}}));
         }},
        {"@TOUCH", 10,
         [](Drawn& d) -> Made
         {
             // The synth's filter, or any user track's effect.
             if (d.coin())
                 return event("@TOUCH", object({{"param", (int)d.roll(4)}}));
             const auto* track = d.userTrack();
             if (track == nullptr || track->params.empty())
                 return {};
             const int fx = (int)d.roll((unsigned)track->params.size());
             // An effect without parameters still gets a touch, on parameter 0: the max keeps roll
             // from being called with 0.
             return event("@TOUCH", object({{"track", track->symbol},
                                            {"fx", track->fx[(size_t)fx]},
                                            {"param", (int)d.roll((unsigned)std::max(
                                                          1, track->params[(size_t)fx]))}}));
         }},
        {"DIRECT_KNOB_CONNECTION", 28,
         [](Drawn& d) -> Made { return connectTo(d, d.coin() ? d.macros : d.lfos); }},
        {"ADD_MACRO_AND_CONNECT", 3,
         [](Drawn& d) -> Made
         {
             if (d.knobs.empty())
                 return {};
             return event("ADD_MACRO_AND_CONNECT", object({{"x", d.place()},
                                                           {"y", d.place()},
                                                           {"targetId", d.pick(d.knobs)},
                                                           {"targetHandle", "input"}}));
         }},
        {"ADD_LFO_AND_CONNECT", 3,
         [](Drawn& d) -> Made
         {
             // Half of the time an LFO is attached to a link's control rather than to a knob. That
             // half falls to the knobs when no control exists.
             const bool control = !d.controls.empty() && d.coin();
             if (!control && d.knobs.empty())
                 return {};
             return event("ADD_LFO_AND_CONNECT",
                          object({{"x", d.place()},
                                  {"y", d.place()},
                                  {"targetId", d.pick(control ? d.controls : d.knobs)}}));
         }},
        {"ADD_LAST_TOUCHED_AND_CONNECT", 3,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty() && d.lfos.empty())
                 return {};
             // A macro is the source whenever there is one; an LFO takes its place only in a
             // project without macros.
             return event("ADD_LAST_TOUCHED_AND_CONNECT",
                          object({{"sourceId", d.pick(d.macros.empty() ? d.lfos : d.macros)},
                                  {"x", d.place()},
                                  {"y", d.place()}}));
         }},
        {"ADD_LAST_TOUCHED_AND_CONNECT_CONTROL", 2,
         [](Drawn& d) -> Made
         {
             if (d.controls.empty())
                 return {};
             return event(
                 "ADD_LAST_TOUCHED_AND_CONNECT_CONTROL",
                 object({{"controlId", d.pick(d.controls)}, {"x", d.place()}, {"y", d.place()}}));
         }},
        {"UPDATE_MOD_CONNECTION", 3,
         [](Drawn& d) -> Made
         {
             // A link's source handle dragged onto another source.
             if (d.controls.empty() || (d.macros.empty() && d.lfos.empty()))
                 return {};
             // "macroId" names the new source whatever its kind, so it may carry an LFO.
             return event(
                 "UPDATE_MOD_CONNECTION",
                 object({{"macroId", d.pick(d.coin() && !d.lfos.empty() ? d.lfos : d.macros)},
                         {"controlId", d.pick(d.controls)}}));
         }},
        {"UPDATE_KNOB_CONNECTION", 3,
         [](Drawn& d) -> Made
         {
             // A link's target end dragged onto another knob.
             if (d.controls.empty() || d.knobs.empty())
                 return {};
             return event("UPDATE_KNOB_CONNECTION", object({{"controlId", d.pick(d.controls)},
                                                            {"knobId", d.pick(d.knobs)},
                                                            {"targetHandle", "input"}}));
         }},
        {"REQUEST_DELETE_ITEMS", 24, deleteItems},
        {"NODE_POSITION_CHANGED", 10,
         [](Drawn& d) -> Made
         {
             if (d.all.empty())
                 return {};
             // The first node leads and is in the list as well. Reading nodes[0] relies on the
             // check above: someNodes gives at least one node once all is not empty.
             const auto nodes = someNodes(d, 3);
             return event("NODE_POSITION_CHANGED", object({{"leaderId", nodes[0]},
                                                           {"leaderX", d.place()},
                                                           {"leaderY", d.place()},
                                                           {"nodes", nodes}}));
         }},
        {"@GESTURE", 20,
         [](Drawn& d) -> Made
         {
             // A macro's value, or a knob's base value, dragged over a few
             // ticks.
             const bool knob = !d.knobs.empty() && (d.macros.empty() || d.roll(3) == 0);
             // With both present a knob is dragged one time in three, a macro otherwise.
             if (!knob && d.macros.empty())
                 return {};
             // Plain id, since dragged() looks up the value the node holds; it is named for the
             // payload below.
             const auto id = d.pickId(knob ? d.knobs : d.macros);
             return event("@GESTURE",
                          object({{"parentId", d.symbolOf(id)},
                                  {"nodeType", knob ? "knob" : "macro"},
                                  {"vals", d.dragged(id, "value", 1 + (int)d.roll(3))}}));
         }},
        {"KNOB_VALUE_TEXT_INPUT", 3,
         [](Drawn& d) -> Made
         {
             const bool knob = !d.knobs.empty() && (d.macros.empty() || d.coin());
             if (!knob && d.macros.empty())
                 return {};
             // Plain numbers, one outside 0 to 1, one with a unit and one that is no number at
             // all, so that the parsing of typed text is drawn too. A knob gets nothing but these.
             static const char* texts[] = {"0.25", "50", "-6 dB", "abc", "1"};
             const auto id = d.pickId(knob ? d.knobs : d.macros);
             // Into a macro, one in four a value a little off the one it holds.
             const auto now =
                 knob || d.roll(4) != 0 ? std::optional<double>() : d.currentOf(id, "value");
             // Written with six decimals, as many as near() keeps. With four, a step of 0.00004
             // would round away and the text would repeat the held value.
             return event("KNOB_VALUE_TEXT_INPUT",
                          object({{"parentId", d.symbolOf(id)},
                                  {"rawText", now.has_value() ? juce::String(d.near(*now), 6)
                                                              : juce::String(texts[d.roll(5)])},
                                  {"nodeType", knob ? "knob" : "macro"}}));
         }},
        {"MACRO_LABEL_CHANGED", 2,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event(
                 "MACRO_LABEL_CHANGED",
                 object({{"id", d.pick(d.macros)}, {"label", "M" + juce::String(d.roll(9))}}));
         }},
        {"KNOB_LABEL_CHANGED", 2,
         [](Drawn& d) -> Made
         {
             if (d.knobs.empty())
                 return {};
             return event("KNOB_LABEL_CHANGED", object({{"id", d.pick(d.knobs)},
                                                        {"label", "K" + juce::String(d.roll(9))}}));
         }},
        {"CONTROL_MOD_DEPTH_CHANGED", 4,
         [](Drawn& d) -> Made
         {
             if (d.controls.empty())
                 return {};
             // Stretches 0 to 1 over -1 to 1, so depths lie on a grid of 0.02: a unit of 0.37
             // becomes -0.26.
             return event("CONTROL_MOD_DEPTH_CHANGED",
                          object({{"id", d.pick(d.controls)}, {"modDepth", d.unit() * 2.0 - 1.0}}));
         }},
        {"CONTROL_SKEW_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             if (d.controls.empty())
                 return {};
             return event("CONTROL_SKEW_CHANGED",
                          object({{"id", d.pick(d.controls)}, {"skew", d.unit()}}));
         }},
        {"CONTROL_RANGE_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             if (d.controls.empty())
                 return {};
             // Two free values put in order below, so rangeMin is never above rangeMax, though
             // both may be equal and the range empty.
             const auto a = d.unit(), b = d.unit();
             return event("CONTROL_RANGE_CHANGED", object({{"id", d.pick(d.controls)},
                                                           {"rangeMin", std::min(a, b)},
                                                           {"rangeMax", std::max(a, b)}}));
         }},
        {"CONTROL_SETTING_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             static const char* keys[] = {"Bypass", "Bipolar", "Direction"};
             if (d.controls.empty())
                 return {};
             // All three keys take a boolean, "Direction" as well.
             return event("CONTROL_SETTING_CHANGED", object({{"id", d.pick(d.controls)},
                                                             {"key", keys[d.roll(3)]},
                                                             {"value", d.coin()}}));
         }},
        {"NODE_SETTING_CHANGED", 2,
         [](Drawn& d) -> Made
         {
             if (d.knobs.empty())
                 return {};
             const bool arcs = d.coin();
             // The value's type goes with the key: a boolean for the arcs, 0 to 3 for the
             // decimals.
             return event(
                 "NODE_SETTING_CHANGED",
                 object({{"id", d.pick(d.knobs)},
                         {"key", arcs ? "showModArcs" : "decimals"},
                         {"value", arcs ? juce::var(d.coin()) : juce::var((int)d.roll(4))}}));
         }},
        {"MACRO_COLOR_CHANGED", 1,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty() && d.lfos.empty())
                 return {};
             static const char* colours[] = {"#ff0000", "#00aa88", "#3355ff"};
             // This event names its node by a position counted over macros, LFOs and envelopes
             // together, not by an id.
             return event("MACRO_COLOR_CHANGED",
                          object({{"idx", (int)d.roll((unsigned)(d.macros.size() + d.lfos.size() +
                                                                 d.envs.size()))},
                                  {"color", colours[d.roll(3)]}}));
         }},
        {"THEME_CHANGED", 1,
         [](Drawn& d) -> Made
         {
             static const char* themes[] = {"default", "ocean", "sunset"};
             return event("THEME_CHANGED", object({{"theme", themes[d.roll(3)]}}));
         }},
        {"NODE_THEME_CHANGED", 2,
         [](Drawn& d) -> Made
         {
             static const char* themes[] = {"default", "ocean", "sunset"};
             if (d.all.empty())
                 return {};
             // The ids may include comment boxes, since someNodes mixes them in.
             return event("NODE_THEME_CHANGED",
                          object({{"ids", someNodes(d, 3)}, {"theme", themes[d.roll(3)]}}));
         }},
        {"SLOT_THEME_CHANGED", 1,
         [](Drawn& d) -> Made
         {
             static const char* themes[] = {"default", "ocean", "sunset"};
             // No check for an empty list here: without slots the event goes out with "none" as
             // its slot.
             return event("SLOT_THEME_CHANGED",
                          object({{"slotId", d.pick(d.slots)}, {"theme", themes[d.roll(3)]}}));
         }},
        {"NODE_COLLAPSED_CHANGED", 2,
         [](Drawn& d) -> Made
         {
             if (d.all.empty())
                 return {};
             return event("NODE_COLLAPSED_CHANGED",
                          object({{"id", d.pick(d.all)}, {"isCollapsed", d.coin()}}));
         }},
        {"ALIGN_NODES", 2,
         [](Drawn& d) -> Made
         {
             static const char* directions[] = {"left",   "right",      "top",
                                                "bottom", "horizontal", "vertical"};
             if (d.all.size() < 2)
                 return {};
             juce::Array<juce::var> nodes;
             // The positions are random rather than those the document holds, and the size is
             // fixed. The ids are sequence names already and must not go through symbolOf again.
             // Repeats are dropped, so a single node may be left in spite of the check for two
             // above.
             for (const auto& id : someNodes(d, 4))
                 nodes.add(object({{"id", id},
                                   {"x", d.place()},
                                   {"y", d.place()},
                                   {"width", 200},
                                   {"height", 150}}));
             return event("ALIGN_NODES",
                          object({{"direction", directions[d.roll(6)]}, {"nodes", nodes}}));
         }},
        {"@LFO_GESTURE", 16,
         [](Drawn& d) -> Made { return d.roll(3) == 0 ? envGesture(d) : lfoGesture(d); }},
        {"LFO_SHAPE_UPDATE", 4,
         [](Drawn& d) -> Made
         {
             // A curve drawn on an LFO, the drag's end an undo checkpoint
             // (an envelope's editor moves its stages' anchors only, as
             // the stage gestures do).
             if (!d.mix.lfoSettings || d.lfos.empty())
                 return {};
             return event("LFO_SHAPE_UPDATE", object({{"nodeId", d.pick(d.lfos)},
                                                      {"anchors", d.anchors()},
                                                      {"isUndoCheckpoint", true}}));
         }},
        {"SAVE_MORPH_SNAPSHOTS", 2,
         [](Drawn& d) -> Made
         {
             if (!d.mix.lfoSettings || d.lfos.empty())
                 return {};
             juce::Array<juce::var> snapshots;
             // Two or three curves, each with its own number of points, so the snapshots of one
             // node need not match point by point.
             for (int n = 2 + (int)d.roll(2); n > 0; --n)
                 snapshots.add(d.anchors());
             return event("SAVE_MORPH_SNAPSHOTS",
                          object({{"nodeId", d.pick(d.lfos)}, {"snapshots", snapshots}}));
         }},
        {"SAVE_LFO_PRESET", 3,
         [](Drawn& d) -> Made
         {
             if (!d.mix.lfoSettings || (d.lfos.empty() && d.envs.empty()))
                 return {};
             // The flag has to agree with the node picked below: it is true without LFOs, false
             // without envelopes, and a coin when there are both.
             const bool isEnv = d.lfos.empty() || (!d.envs.empty() && d.coin());
             // Just three preset places, so that saves, loads and deletes drawn apart from each
             // other meet on the same one.
             return event("SAVE_LFO_PRESET", object({{"nodeId", d.pick(isEnv ? d.envs : d.lfos)},
                                                     {"slotIndex", (int)d.roll(3)},
                                                     {"isEnv", isEnv}}));
         }},
        {"LFO_PRESET_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             if (!d.mix.lfoSettings || (d.lfos.empty() && d.envs.empty()))
                 return {};
             const bool isEnv = d.lfos.empty() || (!d.envs.empty() && d.coin());
             return event("LFO_PRESET_CHANGED", object({{"nodeId", d.pick(isEnv ? d.envs : d.lfos)},
                                                        {"slotIndex", (int)d.roll(3)},
                                                        {"isEnv", isEnv}}));
         }},
        {"DELETE_LFO_PRESET", 1,
         [](Drawn& d) -> Made
         {
             // Needs no node and does not look whether the place was ever saved, so deletes of an
             // empty place are drawn as well.
             return event("DELETE_LFO_PRESET",
                          object({{"slotIndex", (int)d.roll(3)}, {"isEnv", d.coin()}}));
         }},
        {"GET_LFO_THUMBS", 1,
         [](Drawn& d) -> Made {
             return event("GET_LFO_THUMBS", object({{"isEnv", d.coin()}}));
         }},
        {"ADD_SLOT", 6, [](Drawn&) -> Made { return event("ADD_SLOT", object({})); }},
        {"SLOT_REMOVED", 4,
         [](Drawn& d) -> Made
         {
             // With a single slot no removal is drawn, so this row does not take away the last
             // one.
             if (d.slots.size() < 2)
                 return {};
             return event("SLOT_REMOVED", object({{"slotId", d.pick(d.slots)}}));
         }},
        {"SLOT_SELECTED", 6,
         [](Drawn& d) -> Made {
             return event("SLOT_SELECTED", object({{"slotId", d.pick(d.slots)}}));
         }},
        {"SLOT_RENAMED", 4,
         [](Drawn& d) -> Made
         {
             return event("SLOT_RENAMED", object({{"slotId", d.pick(d.slots)},
                                                  {"name", "S" + juce::String(d.roll(9))}}));
         }},
        {"SLOT_VISIBILITY_CHANGED", 4,
         [](Drawn& d) -> Made
         {
             return event("SLOT_VISIBILITY_CHANGED",
                          object({{"slotId", d.pick(d.slots)}, {"alwaysVisible", d.coin()}}));
         }},
        {"SLOTS_REORDERED", 4,
         [](Drawn& d) -> Made
         {
             if (d.slots.size() < 2)
                 return {};
             // A copy is shuffled, as the other makers of this draw read d.slots. The event then
             // lists each slot once; the new order may by chance be the old one.
             auto order = d.slots;
             std::shuffle(order.begin(), order.end(), d.random);
             juce::Array<juce::var> slotIds;
             for (const auto& id : order)
                 slotIds.add(d.symbolOf(id));
             return event("SLOTS_REORDERED", object({{"slotIds", slotIds}}));
         }},
        {"VIEWPORT_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             // Pans from 0 down to -1100 and a zoom of 0.5, 0.75, 1.0 or 1.25.
             return event(
                 "VIEWPORT_CHANGED",
                 object({{"x", -d.place()}, {"y", -d.place()}, {"zoom", 0.5 + d.roll(4) * 0.25}}));
         }},
        {"COPY_NODES", 4,
         [](Drawn& d) -> Made
         {
             if (d.all.empty())
                 return {};
             return event("COPY_NODES", object({{"nodeIds", someNodes(d, 3)}}));
         }},
        {"PASTE_NODES", 4,
         [](Drawn& d) -> Made
         {
             // Drawn whether or not something was copied before, so a paste with nothing copied is
             // part of the mix.
             return event(
                 "PASTE_NODES",
                 object({{"dropX", d.place()}, {"dropY", d.place()}, {"loadMode", "on-track"}}));
         }},
        {"CAPTURE_PATCH_DATA", 2,
         [](Drawn& d) -> Made
         {
             if (d.all.empty())
                 return {};
             // Three patch ids in all, shared with LOAD_PATCH_DATA and DELETE_PATCH, so that a
             // load often finds a captured patch and a capture often reuses an id. Loads and
             // deletes of an id not captured so far are drawn too.
             const auto n = juce::String(d.roll(3));
             return event(
                 "CAPTURE_PATCH_DATA",
                 object({{"nodeIds", someNodes(d, 3)},
                         {"meta", object({{"id", "patch-" + n}, {"name", "Patch " + n}})}}));
         }},
        {"LOAD_PATCH_DATA", 2,
         [](Drawn& d) -> Made
         {
             static const char* modes[] = {"on-track", "below-track", "new-tracks"};
             return event("LOAD_PATCH_DATA",
                          object({{"patchId", "patch-" + juce::String(d.roll(3))},
                                  {"dropX", d.place()},
                                  {"dropY", d.place()},
                                  {"loadMode", modes[d.roll(3)]}}));
         }},
        {"DELETE_PATCH", 1,
         [](Drawn& d) -> Made {
             return event("DELETE_PATCH", object({{"id", "patch-" + juce::String(d.roll(3))}}));
         }},
        {"GET_ALL_PATCHES", 1, [](Drawn&) -> Made { return event("GET_ALL_PATCHES", object({})); }},
        {"REQUEST_ADD_COMMENT", 4,
         [](Drawn& d) -> Made
         {
             // None to two nodes inside, so an empty box is drawn as well. They come from all, so
             // a new box never starts with another box in it.
             juce::Array<juce::var> contained;
             for (int n = (int)d.roll(3); n > 0 && !d.all.empty(); --n)
                 contained.addIfNotAlreadyThere(d.pick(d.all));
             return event("REQUEST_ADD_COMMENT",
                          object({{"position", object({{"x", d.place()}, {"y", d.place()}})},
                                  {"width", 200 + d.place()},
                                  {"height", 200 + d.place()},
                                  {"containedNodeIds", contained}}));
         }},
        {"COMMENT_LABEL_CHANGE", 2,
         [](Drawn& d) -> Made
         {
             if (d.comments.empty())
                 return {};
             return event(
                 "COMMENT_LABEL_CHANGE",
                 object({{"id", d.pick(d.comments)}, {"label", "C" + juce::String(d.roll(9))}}));
         }},
        {"COMMENT_COLLAPSED_CHANGE", 2,
         [](Drawn& d) -> Made
         {
             if (d.comments.empty())
                 return {};
             return event("COMMENT_COLLAPSED_CHANGE",
                          object({{"id", d.pick(d.comments)}, {"collapsed", d.coin()}}));
         }},
        {"COMMENT_RESIZED", 2,
         [](Drawn& d) -> Made
         {
             if (d.comments.empty())
                 return {};
             return event("COMMENT_RESIZED", object({{"id", d.pick(d.comments)},
                                                     {"x", d.place()},
                                                     {"y", d.place()},
                                                     {"width", 200 + d.place()},
                                                     {"height", 200 + d.place()}}));
         }},
        {"NODE_PARENT_CHANGED_BATCH", 2,
         [](Drawn& d) -> Made
         {
             // Nodes dragged into a comment box or out of it.
             if (d.all.empty())
                 return {};
             juce::Array<juce::var> nodes;
             // A void parent takes the node out of its box, which is what all of them get while no
             // comment box exists. The parent is picked for each node on its own, so one batch may
             // spread over several boxes. As someNodes may give a comment box, a box can be put
             // into another one or into itself.
             for (const auto& id : someNodes(d, 2))
                 nodes.add(object({{"nodeId", id},
                                   {"parentComment", d.comments.empty() || d.coin()
                                                         ? juce::var()
                                                         : juce::var(d.pick(d.comments))},
                                   {"x", d.place()},
                                   {"y", d.place()}}));
             return event("NODE_PARENT_CHANGED_BATCH", object({{"nodes", nodes}}));
         }},
        {"MACRO_MIDI_LEARN", 3,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_MIDI_LEARN", object({{"macroId", d.pick(d.macros)}}));
         }},
        {"MACRO_MIDI_CLEAR", 2,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_MIDI_CLEAR", object({{"macroId", d.pick(d.macros)}}));
         }},
        {"MACRO_MAP_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_MAP_CHANGED", object({{"macroId", d.pick(d.macros)}}));
         }},
        {"MACRO_FLIP_CHILDREN", 2,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_FLIP_CHILDREN", object({{"macroId", d.pick(d.macros)}}));
         }},
        {"MACRO_AUTOMATION_CHANGED", 3,
         [](Drawn& d) -> Made
         {
             // The modes the page's selector offers; it never sends "none".
             static const char* modes[] = {"trim_read", "read",          "touch",
                                           "latch",     "latch_preview", "write"};
             if (d.macros.empty())
                 return {};
             // One of the six modes, sent as its text; the "@AUTOMATION" row sets a track's mode
             // by number instead.
             return event("MACRO_AUTOMATION_CHANGED",
                          object({{"macroId", d.pick(d.macros)}, {"mode", modes[d.roll(6)]}}));
         }},
        {"MACRO_AUTOMATION_BYPASS_CHANGED", 1,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_AUTOMATION_BYPASS_CHANGED",
                          object({{"macroId", d.pick(d.macros)}, {"bypassed", d.coin()}}));
         }},
        {"MACRO_AUTOMATION_LANE_VISIBLE", 1,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_AUTOMATION_LANE_VISIBLE",
                          object({{"macroId", d.pick(d.macros)}, {"visible", d.coin()}}));
         }},
        {"MACRO_AUTOMATION_CLEAR", 1,
         [](Drawn& d) -> Made
         {
             if (d.macros.empty())
                 return {};
             return event("MACRO_AUTOMATION_CLEAR", object({{"macroId", d.pick(d.macros)}}));
         }},
        {"MIDI_NOTE_LISTEN", 2,
         [](Drawn& d) -> Made
         {
             if (d.lfos.empty())
                 return {};
             // One of the two ends of the trigger note range, the same pair that lfoGesture sets
             // directly.
             return event("MIDI_NOTE_LISTEN", object({{"nodeId", d.pick(d.lfos)},
                                                      {"field", d.coin() ? "low" : "high"}}));
         }},
        {"MIDI_NOTE_LISTEN_STOP", 1,
         [](Drawn& d) -> Made
         {
             if (d.lfos.empty())
                 return {};
             return event("MIDI_NOTE_LISTEN_STOP", object({{"nodeId", d.pick(d.lfos)}}));
         }},
        {"ENV_CC_LEARN", 2,
         [](Drawn& d) -> Made
         {
             if (d.envs.empty())
                 return {};
             return event("ENV_CC_LEARN",
                          object({{"nodeId", d.pick(d.envs)}, {"paramIdx", (int)d.roll(6)}}));
         }},
        {"ENV_CC_LEARN_STOP", 1,
         [](Drawn& d) -> Made
         {
             if (d.envs.empty())
                 return {};
             return event("ENV_CC_LEARN_STOP", object({{"nodeId", d.pick(d.envs)}}));
         }},
        {"MORPH_CC_LEARN", 1,
         [](Drawn& d) -> Made
         {
             if (d.lfos.empty())
                 return {};
             return event("MORPH_CC_LEARN", object({{"nodeId", d.pick(d.lfos)}}));
         }},
        {"MORPH_CC_LEARN_STOP", 1,
         [](Drawn& d) -> Made
         {
             if (d.lfos.empty())
                 return {};
             return event("MORPH_CC_LEARN_STOP", object({{"nodeId", d.pick(d.lfos)}}));
         }},
        {"@MIDI", 3,
         [](Drawn& d) -> Made
         {
             // A controller change or a note.
             return event("@MIDI", object({{"status", d.roll(3) == 0 ? 0x90 : 0xB0},
                                           {"channel", (int)d.roll(2)},
                                           {"cc", 1 + (int)d.roll(3)},
                                           {"value", (int)d.roll(128)}}));
         }},
        {"REQUEST_UNDO", 10,
         [](Drawn& d) -> Made { return d.mix.undo ? event("REQUEST_UNDO", object({})) : Made{}; }},
        {"REQUEST_REDO", 5,
         [](Drawn& d) -> Made { return d.mix.undo ? event("REQUEST_REDO", object({})) : Made{}; }},
        {"@UNDO", 6, [](Drawn& d) { return burst(d, "@UNDO"); }},
        {"@REDO", 3, [](Drawn& d) { return burst(d, "@REDO"); }},
        {"REQUEST_CLEAR_UNDO_HISTORY", 1,
         [](Drawn&) -> Made { return event("REQUEST_CLEAR_UNDO_HISTORY", object({})); }},
        {"@SELF_TEST", 1,
         [](Drawn& d) -> Made
         {
             // Each of the tests 0 to 3 is in or out by a coin, so one draw in sixteen selects
             // none.
             juce::Array<juce::var> tests;
             for (int id = 0; id < 4; ++id)
                 if (d.coin())
                     tests.add(id);
             return event("@SELF_TEST", object({{"selectedTests", tests}}));
         }},
        {"@TRANSPORT", 6,
         [](Drawn& d) -> Made {
             return event("@TRANSPORT", object({{"playing", d.coin()}}));
         }},
        {"CLEAR_CANVAS", 1, [](Drawn&) -> Made { return event("CLEAR_CANVAS", object({})); }},
        {"REFRESH", 2, [](Drawn&) -> Made { return event("REFRESH", object({})); }},
        {"REACT_READY", 1, [](Drawn&) -> Made { return event("REACT_READY", object({})); }},
        {"TOGGLE_MOD_TABLE", 1,
         [](Drawn& d) -> Made {
             return event("TOGGLE_MOD_TABLE", object({{"visible", d.coin()}}));
         }},
        {"TOGGLE_SLOT_SIDEBAR", 1,
         [](Drawn& d) -> Made {
             return event("TOGGLE_SLOT_SIDEBAR", object({{"visible", d.coin()}}));
         }},
        {"TOGGLE_INFO_MODE", 1,
         [](Drawn& d) -> Made {
             return event("TOGGLE_INFO_MODE", object({{"visible", d.coin()}}));
         }},
        {"TOGGLE_EDGES_ON_TOP", 1,
         [](Drawn& d) -> Made {
             return event("TOGGLE_EDGES_ON_TOP", object({{"visible", d.coin()}}));
         }},
        {"KNOB_INFO_HOVER", 1,
         [](Drawn& d) -> Made
         {
             if (d.knobs.empty())
                 return {};
             return event("KNOB_INFO_HOVER",
                          object({{"knobId", d.pick(d.knobs)}, {"hovering", d.coin()}}));
         }},
        {"REQUEST_TARGET_VALUE", 1,
         [](Drawn& d) -> Made
         {
             if (d.knobs.empty())
                 return {};
             // Picked once and used twice: both fields must name the same knob, which two picks
             // would not ensure.
             const auto knob = d.pick(d.knobs);
             return event("REQUEST_TARGET_VALUE", object({{"id", knob}, {"paramId", knob}}));
         }},
        {"REQUEST_LFO_MOD_VALUES", 1,
         [](Drawn& d) -> Made
         {
             if (d.lfos.empty())
                 return {};
             // Picked once for the same reason: "id" and "nodeId" have to be the same LFO.
             const auto lfo = d.pick(d.lfos);
             return event("REQUEST_LFO_MOD_VALUES", object({{"id", lfo}, {"nodeId", lfo}}));
         }},
        {"TEXT_INPUT_FOCUS", 1,
         [](Drawn&) -> Made { return event("TEXT_INPUT_FOCUS", object({})); }},
        {"TEXT_INPUT_BLUR", 1, [](Drawn&) -> Made { return event("TEXT_INPUT_BLUR", object({})); }},
        {"GET_SELECTED_TRACKS", 1,
         [](Drawn&) -> Made { return event("GET_SELECTED_TRACKS", object({})); }},
        {"GET_ALL_THEMES", 1, [](Drawn&) -> Made { return event("GET_ALL_THEMES", object({})); }},
        {"GET_GLOBAL_SETTINGS", 1,
         [](Drawn&) -> Made { return event("GET_GLOBAL_SETTINGS", object({})); }},
        {"@REOPEN", 1, [](Drawn&) -> Made { return event("@REOPEN", object({})); }},
        {"@TRACK_INSERT", 2, [](Drawn& d) { return trackEdit(d, "@TRACK_INSERT"); }},
        {"@TRACK_DELETE", 1, [](Drawn& d) { return trackEdit(d, "@TRACK_DELETE"); }},
        {"@TRACK_MOVE", 2, [](Drawn& d) { return trackEdit(d, "@TRACK_MOVE"); }},
        {"@FX_ADD", 2, [](Drawn& d) { return trackEdit(d, "@FX_ADD"); }},
        {"@FX_REMOVE", 1, [](Drawn& d) { return trackEdit(d, "@FX_REMOVE"); }},
        {"@FX_MOVE", 1, [](Drawn& d) { return trackEdit(d, "@FX_MOVE"); }},
        {"@SLIDER", 4, slider},
        {"@AUTOMATION", 2,
         [](Drawn& d) -> Made
         {
             if (!d.mix.reaperEdits || d.tracks.empty())
                 return {};
             // Any track, the host's and the slots' included, unlike the edits in trackEdit. The
             // mode is a number from 0 to 5.
             const auto& track = d.tracks[d.roll((unsigned)d.tracks.size())];
             return event("@AUTOMATION",
                          object({{"track", track.symbol}, {"mode", (int)d.roll(6)}}));
         }},
    };
    return table;
}
} // namespace

// Draws the next event for the world as it stands, without playing it. It reads the document and
// the project into a Drawn, then either follows up the last gesture with a slider edit or rolls a
// row of the table by weight until a maker returns an event. All of it is read anew on each call,
// so an event can name what the step before has just made.
PageEvent TruthWorld::draw(std::mt19937& random, const EventMix& mix)
{
    const auto document = documentOf(*project.processor);
    // The lambda holds this world, so the Drawn must not outlive it; it ends with the call.
    Drawn d(random, mix, [this](const juce::String& id) { return symbol(id); });
    // Right after a gesture, one draw in four is REAPER's edit of the
    // parameter it moved (made below, once that parameter is known).
    const bool sliderNext = lastGestured.has_value() && mix.reaperEdits &&
                            !mix.leftOut.contains("@SLIDER") && random() % 4 == 0;
    if (const auto* nodes = document["nodes"].getArray())
        for (const auto& node : *nodes)
        {
            const auto id = node["id"].toString();
            const auto type = node["type"].toString();
            // Envelopes and LFOs share the type "lfoDrawer" and differ in nodeMode, so the test
            // for "ENV" has to come before the plain one. Controls are known by the start of their
            // id instead of a type.
            if (type == "macro")
                d.macros.push_back(id);
            else if (type == "lfoDrawer" && node["data"]["nodeMode"].toString() == "ENV")
                d.envs.push_back(id);
            else if (type == "lfoDrawer")
            {
                // The page offers the rate slider only to a free LFO, the
                // division and mode only to an LFO (not an envelope).
                d.lfos.push_back(id);
                if (node["data"]["mode"].toString() == "FREE")
                    d.freeLfos.push_back(id);
            }
            else if (type == "knob")
                d.knobs.push_back(id);
            else if (id.startsWith("control"))
                d.controls.push_back(id);
            // Keeps comment boxes out of all, so that a maker reaches them only by asking for
            // comments or through someNodes and nodesOfSlot.
            if (type == "comment")
                d.comments.push_back(id);
            else
                d.all.push_back(id);
            d.nodesOfSlot[node["data"]["slotId"].toString()].push_back(id);
        }
    if (const auto* list = document["slots"].getArray())
        for (const auto& slot : *list)
            d.slots.push_back(slot["id"].toString());
    if (const auto* list = document["edges"].getArray())
        for (const auto& edge : *list)
            d.edges.push_back({edge["source"].toString(), edge["target"].toString(),
                               edge["targetHandle"].toString()});

    // Searches depth first and gives the first node with the id, or an invalid tree. It calls
    // itself through the captured reference, which is why it is a named std::function and not
    // auto; copied out of this call, it would refer to a variable that is gone.
    std::function<juce::ValueTree(const juce::ValueTree&, const juce::String&)> nodeOf =
        [&nodeOf](const juce::ValueTree& tree, const juce::String& id)
    {
        if (tree[IDs::id].toString() == id)
            return tree;
        for (const auto& child : tree)
            if (const auto found = nodeOf(child, id); found.isValid())
                return found;
        return juce::ValueTree();
    };
    // Replaces the default that knows no values. It holds references to locals of this call, so it
    // is good for the makers run below and no longer.
    d.currentOf = [&](const juce::String& id, const juce::String& prop) -> std::optional<double>
    {
        const auto node = nodeOf(project.extension().rootTree, id);
        // "value" is the base value where the node has one, else its value; other names are looked
        // up in the node's Props child. For an id that was not found the tree is invalid and each
        // of these reads gives a void value.
        const auto value = prop != "value" ? node.getChildWithName(IDs::Props)[prop]
                           : node.hasProperty(IDs::BaseValue) ? node[IDs::BaseValue]
                                                              : node[IDs::Value];
        // A setting not written so far is no number, so the caller draws from the grid instead of
        // stepping away from a made-up 0.
        if (value.isVoid() || value.toString().isEmpty())
            return {};
        // near() needs a start within 0 to 1 to be sure that one of its two directions stays
        // inside.
        return std::clamp((double)value, 0.0, 1.0);
    };

    {
        auto* state = simreaper::State::active();
        // Held while tracks and effects are read through plain pointers. It is recursive, so calls
        // made in this block may take it again on the same thread. The block ends before a maker
        // runs, as makers use only what was copied into d.
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        // The host's track and, from the loop below, one track for each slot. Tracks in this list
        // are closed to the edits that userTrack() serves.
        std::vector<const simreaper::Track*> own{state->track(project.hostTrack)};
        for (const auto& slot : project.extension().rootTree.getChildWithName(IDs::Slots))
            own.push_back(state->track(findSlotTrack(slot)));
        std::map<const simreaper::Track*, int> indexOf;
        int index = 0;
        for (auto* track : liveTracks(state->project(project.extension().project)))
        {
            Drawn::Track seen;
            // Taken before index is raised below, so it equals the position the track gets in
            // d.tracks. targetAt relies on that.
            indexOf[track] = index;
            seen.index = index++;
            // Named by GUID, so the name belongs to the track and not to its present place in the
            // project.
            seen.symbol = symbol("track-" + simreaper::guidToString(track->guid));
            seen.own = std::find(own.begin(), own.end(), track) != own.end();
            for (const auto* fx : liveFx(track->fx))
            {
                seen.fx.push_back(symbol("fx-" + simreaper::guidToString(fx->guid)));
                seen.params.push_back(fx->ownParamCount);
                seen.carrier.push_back(fx->typeName == "JS");
                // One "JS" effect is enough to make the whole track count as not the user's, even
                // if no slot points to it.
                seen.own = seen.own || fx->typeName == "JS";
            }
            d.tracks.push_back(seen);
        }

        // The parameters REAPER's slider edits are weighted toward: each
        // knob's target effect parameter on a track, and the one the last
        // gesture moved (a knob's, or its carrier's slider for a macro's
        // value, an LFO's rate or morph, an envelope's stage).
        const auto targetAt = [&](MediaTrack* track, int fx,
                                  int param) -> std::optional<Drawn::SliderTarget>
        {
            // Gives nothing for a track that is not among the live ones or an effect or parameter
            // that is not there, so a stale binding or carrier just adds no target.
            const auto found = indexOf.find(state->track(track));
            if (found == indexOf.end() || fx < 0 || param < 0)
                return {};
            const auto& seen = d.tracks[(size_t)found->second];
            if ((size_t)fx >= seen.fx.size())
                return {};
            // Reads the parameter now, so that a small step starts from what it holds after the
            // last event.
            return Drawn::SliderTarget{seen.symbol, seen.fx[(size_t)fx], param,
                                       ReaperApi::TrackFX_GetParamNormalized(track, fx, param)};
        };
        const auto knobTarget = [&](const ModulationNodeBinding& binding)
        {
            // Knobs bound to something other than an effect parameter have no slider that could be
            // moved. The empty results are typed out because the lambda's return type is deduced
            // and all of its returns must agree.
            if (binding.node == nullptr ||
                binding.node->destination.destKind.get() != DestinationKind::fxParameter)
                return std::optional<Drawn::SliderTarget>();
            const auto at = binding.node->destination.locate();
            // A slider event names a track and an effect on it, which cannot express an effect on
            // a take, so those are passed over.
            return at.take != nullptr ? std::optional<Drawn::SliderTarget>()
                                      : targetAt(at.track, at.fx, at.param);
        };
        for (const auto* binding : project.extension().paramLinkManager.bindings)
        {
            const auto target = knobTarget(*binding);
            if (target.has_value())
            {
                // Listed whether or not this knob was the one moved, since slider() also draws
                // from all knob targets.
                d.knobTargets.push_back(*target);
                if (lastGestured.has_value() &&
                    GraphTreeNames::idOf(binding->tree) == lastGestured->first)
                    d.gestured = target;
            }
        }
        // A knob was matched with its binding above; macros, LFOs and envelopes are matched here
        // with the carrier that has their node id.
        if (lastGestured.has_value())
            for (const auto* carrier : project.extension().carriers)
                if (const auto at = carrier->resolve();
                    at.found && carrier->nodeId == lastGestured->first)
                {
                    const auto& prop = lastGestured->second;
                    // -1 stands for a property that is no envelope stage.
                    int stage = -1;
                    for (size_t k = 0; k < IDs::envStages.size(); ++k)
                        if (prop == IDs::envStages[k]->toString())
                            stage = (int)k;
                    // Morph and the stages have sliders of their own, the stages in a row from
                    // envFirstStageValue in the order of envStages. Any other property falls to
                    // the value slider. EventDrawTest expects parameter 0 for a macro's value and
                    // a free rate, 6 for the morph and 20 for the attack.
                    d.gestured = targetAt(at.track, at.fxIndex,
                                          prop == "morphValue" ? (int)CarrierParam::morph
                                          : stage >= 0 ? CarrierParam::envFirstStageValue + stage
                                                       : (int)CarrierParam::value);
                }
    }

    // slider() keeps to the moved parameter in two of three calls, so this path alone gives it one
    // draw in six, about 67 of 400. Where it is also the only knob target, half of the remaining
    // third comes back to it, which makes about 83. EventDrawTest asks for 61 to 159.
    if (sliderNext && d.gestured.has_value())
        if (auto made = slider(d))
            return *made;
    const auto weightOf = [&mix](const Row& row)
    { return mix.leftOut.contains(row.name) ? 0 : row.weight; };
    // Summed anew on each draw because the mix may differ. It must come out above 0, as it divides
    // the roll below, so a mix has to keep at least one row.
    int total = 0;
    for (const auto& row : rows())
        total += weightOf(row);
    // Ends only when a maker returns an event. Rows such as ADD_SLOT or REFRESH need nothing from
    // the world and see to that, so a mix should keep at least one of that sort.
    for (;;)
    {
        // The roll walks down the table until it drops below 0. With nothing left out a roll of 50
        // goes to 14 after requestAddComponent (36), to 4 after "@TOUCH" (10) and below 0 at
        // DIRECT_KNOB_CONNECTION (28). A row with weight 0 takes nothing off, so it can never be
        // the one that crosses.
        int roll = (int)(random() % (unsigned)total);
        for (const auto& row : rows())
            if ((roll -= weightOf(row)) < 0)
            {
                if (auto made = row.make(d))
                    return *made;
                // Starts over with a new roll instead of trying the next row, which would hand
                // this row's share to whichever one stands below it.
                break;
            }
    }
}
} // namespace truth
