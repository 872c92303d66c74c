// What a run of graph passes leaves in REAPER, summed up as one checksum:
// every FX parameter, track volume and pan and send volume and pan of the
// project after each block, and what each node keeps and reports. The
// expected figure was taken from the passes as they were before the
// destinations' REAPER lookups were cut down, so any change in which value
// lands where, or in what is reported back, shows here.

#include "GraphPassFixture.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace
{
// FNV-1a over the exact bits of each value.
class Checksum
{
public:
    void add(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        add(bits);
    }

    void add(std::uint64_t bits)
    {
        for (int i = 0; i < 8; ++i)
        {
            hash ^= (bits >> (8 * i)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }

    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 0xcbf29ce484222325ull;
};

class DestinationChecksum : public GraphPassFixture
{
protected:
    DestinationChecksum()
    {
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(keys, "VST3: SimGain", false, -1), 0);
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(keys, "VST3: SimFilter", false, -1), 1);
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(drums, "VST3: SimFilter", false, -1), 0);
        EXPECT_EQ(ReaperApi::CreateTrackSend(keys, bus), 0);
        take = sim.addTake(sim.addItem(keys), "take");
        EXPECT_EQ(sim.addTakeFx(take, "SimGain"), 0);
    }

    // A source that sweeps at its own pace: exact fractions, no library
    // functions whose last bit could differ.
    void moveSources(int block)
    {
        for (int i = 0; i < (int)sources.size(); ++i)
            node(sources[(size_t)i]).value = ((block * (7 + 4 * i) + 13 * i) % 101) / 100.0;
    }

    void addProjectTo(Checksum& sum) const
    {
        const int count = ReaperApi::CountTracks(nullptr);
        for (int t = 0; t <= count; ++t)
        {
            MediaTrack* track =
                t == count ? ReaperApi::GetMasterTrack(nullptr) : ReaperApi::GetTrack(nullptr, t);
            double volume = 0.0, pan = 0.0;
            ReaperApi::GetTrackUIVolPan(track, &volume, &pan);
            sum.add(volume);
            sum.add(pan);
            for (int s = 0; s < ReaperApi::GetTrackNumSends(track, 0); ++s)
            {
                ReaperApi::GetTrackSendUIVolPan(track, s, &volume, &pan);
                sum.add(volume);
                sum.add(pan);
            }
            for (int fx = 0; fx < ReaperApi::TrackFX_GetCount(track); ++fx)
                for (int p = 0; p < ReaperApi::TrackFX_GetNumParams(track, fx); ++p)
                    sum.add(ReaperApi::TrackFX_GetParamNormalized(track, fx, p));
        }
        for (int p = 0; p < ReaperApi::TakeFX_GetNumParams(take, 0); ++p)
            sum.add(ReaperApi::TakeFX_GetParamNormalized(take, 0, p));
    }

    void addNodesTo(Checksum& sum)
    {
        for (auto* n : graph.nodes)
        {
            sum.add(n->value.get());
            sum.add(n->total.get());
            sum.add(n->offset.get());
            sum.add(n->lastWritten.get());
            sum.add(n->externalValueSet.take() ? n->externalValue.get() : -7.0);
            sum.add(std::uint64_t{n->wroteVolPan.take()});
        }
    }

    MediaTrack* keys = sim.addTrack("Keys");
    MediaTrack* drums = sim.addTrack("Drums");
    MediaItem_Take* take = nullptr;
    std::vector<int> sources;
};
} // namespace

// 240 blocks over five tracks with the project changing underneath: a track
// inserted in front (every track moves, and the indices are found again ten
// blocks later, as the timer side does after its scan), an effect removed
// (the one after it moves down, found again later), the user moving values
// from outside, bases handed over, and a track removed for good.
TEST_F(DestinationChecksum, ARunOfBlocksLeavesTheSameValuesEverywhere)
{
    for (int i = 0; i < 4; ++i)
        sources.push_back(addSource(0.0));

    // Tracks: Synth 0, Bus 1, Keys 2, Drums 3.

    const int filterCutoff = addKnob(0, 2, 0.2, DestinationKind::fxParameter, {{IDs::Track, 0}});
    const int filterQ = addKnob(0, 1, 0.6, DestinationKind::fxParameter, {{IDs::Track, 0}});
    const int gain = addKnob(1, 0, 0.5, DestinationKind::fxParameter, {{IDs::Track, 0}});
    const int synthVolume = addKnob(-1, 2, 0.7, DestinationKind::trackVolume, {{IDs::Track, 0}});
    const int synthPan = addKnob(-1, 3, 0.5, DestinationKind::trackPan, {{IDs::Track, 0}});
    const int sendVolume =
        addKnob(-1, 4, 0.4, DestinationKind::sendVolume, {{IDs::Track, 0}, {IDs::Sendidx, 0}});
    const int sendPan =
        addKnob(-1, 5, 0.5, DestinationKind::sendPan, {{IDs::Track, 0}, {IDs::Sendidx, 0}});
    const int keysGain = addKnob(0, 0, 0.3, DestinationKind::fxParameter, {{IDs::Track, 2}});
    const int keysFilter = addKnob(1, 2, 0.8, DestinationKind::fxParameter, {{IDs::Track, 2}});
    const int keysSendPan =
        addKnob(-1, 5, 0.1, DestinationKind::sendPan, {{IDs::Track, 2}, {IDs::Sendidx, 0}});
    const int keysTake = addKnob(0, 0, 0.45, DestinationKind::fxParameter,
                                 {{IDs::Track, 2}, {IDs::Item, 0}, {IDs::Take, 0}});
    const int drumsFilter = addKnob(0, 0, 0.35, DestinationKind::fxParameter, {{IDs::Track, 3}});
    const int drumsVolume = addKnob(-1, 2, 0.6, DestinationKind::trackVolume, {{IDs::Track, 3}});
    const int busPan = addKnob(-1, 3, 0.5, DestinationKind::trackPan, {{IDs::Track, 1}});
    const int masterVolume = addKnob(-1, 2, 0.5, DestinationKind::trackVolume, {{IDs::Track, -1}});
    const int macro = addMacro(0, 0.4);
    node(macro).midiLearned = true;

    // Grouped by target; several links a target, skewed, bipolar, inverted,
    // and one bypassed.
    struct LinkSpec
    {
        int source;
        int target;
        double depth;
        Props settings;
    };
    const LinkSpec links[] = {
        {0, filterCutoff, 0.5, {}},
        {1, filterCutoff, 0.3, {{IDs::Skew, 0.3}, {IDs::Bipolar, true}}},
        {2, filterQ, 0.4, {{IDs::Skew, 0.8}}},
        {3, gain, 0.6, {{IDs::Direction, 1}}},
        {0, gain, 0.2, {{IDs::Bypass, true}}},
        {1, synthVolume, 0.25, {{IDs::Bipolar, true}}},
        {2, synthPan, 0.5, {{IDs::Skew, 0.15}, {IDs::Bipolar, true}}},
        {3, sendVolume, 0.3, {}},
        {0, sendPan, 0.7, {{IDs::Bipolar, true}, {IDs::Direction, 1}}},
        {1, keysGain, 0.45, {{IDs::Skew, 0.65}}},
        {2, keysFilter, 0.2, {}},
        {3, keysFilter, 0.2, {{IDs::Skew, 0.9}}},
        {0, keysSendPan, 0.5, {}},
        {1, keysTake, 0.35, {{IDs::Bipolar, true}}},
        {2, drumsFilter, 0.55, {{IDs::Skew, 0.4}}},
        {3, drumsVolume, 0.2, {}},
        {0, busPan, 0.6, {{IDs::Bipolar, true}}},
        {1, masterVolume, 0.1, {}},
        {2, macro, 0.3, {{IDs::Skew, 0.7}}},
    };
    for (const auto& l : links)
        link(sources[(size_t)l.source], l.target, l.depth, l.settings);
    linkRanges();
    for (int i = (int)sources.size(); i < graph.nodes.size(); ++i)
        handBase(i, 0.1 + 0.15 * (i % 5));

    for (int i = (int)sources.size(); i < graph.nodes.size() - 1; ++i)
        ASSERT_TRUE(node(i).destination.trackGuid().isNotEmpty()) << "knob " << i;

    const std::function<void()> changes[] = {
        // 40: a track in front; every destination is now behind another index.
        [&] { ReaperApi::InsertTrackAtIndex(0, false); },
        // 50: the indices found again.
        [&]
        {
            for (auto* n : graph.nodes)
                if (n->destination.trackIndex >= 0)
                    n->destination.trackIndex = n->destination.trackIndex + 1;
        },
        // 80: the synth's filter goes; its gain moves down to 0.
        [&] { ASSERT_TRUE(ReaperApi::TrackFX_Delete(synth, 0)); },
        // 100: the gain knob found again; the filter's knobs and the
        // macro's carrier stay lost.
        [&] { node(gain).destination.fxIndex = 0; },
        // 130: the user moves values; bases handed over.
        [&]
        {
            ReaperApi::TrackFX_SetParamNormalized(keys, 1, 2, 0.05);
            ReaperApi::SetTrackUIPan(bus, -0.5, false, false, 0);
            ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.95);
            handBase(drumsFilter, 0.15);
            handBase(synthVolume, 0.9);
        },
        // 170: the drums go; the master's index is now one less.
        [&] { ReaperApi::DeleteTrack(drums); },
    };
    const int changeBlocks[] = {40, 50, 80, 100, 130, 170};

    Checksum sum;
    std::size_t nextChange = 0;
    for (int block = 0; block < 240; ++block)
    {
        if (nextChange < std::size(changeBlocks) && block == changeBlocks[nextChange])
            changes[nextChange++]();
        moveSources(block);
        evaluate();
        addProjectTo(sum);
        addNodesTo(sum);
    }
    for (int i = (int)sources.size(); i < graph.nodes.size(); ++i)
        EXPECT_NE(node(i).lastWritten, ModulationNode::notYet) << "node " << i << " never written";
    EXPECT_EQ(sum.value(), 0xdf20e5ea35f27b74ull) << std::hex << "0x" << sum.value();
}
