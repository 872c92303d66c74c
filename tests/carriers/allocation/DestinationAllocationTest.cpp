// The audio thread's destination reads and writes allocate nothing. This
// program counts the allocations made on each thread (its global allocation
// functions are replaced), and binds a small REAPER of its own that allocates
// nothing itself, so every counted allocation is the destination code's.

#include "modulation/graph/ModulationDestination.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

// ---- A fixed project: two tracks and the master, each with two FX, one
// send, and one item with one take holding one FX. ----
namespace fake
{
struct Fx
{
    GUID guid;
    double params[4];
};
struct Take
{
    Fx fx;
};
struct Item
{
    Take take;
};
struct Send
{
    double volume = 1.0, pan = 0.0;
};
// The tracks live in static storage and their addresses serve as the REAPER handles, so looking
// one up needs no allocation. FX parameters start at 0, volumes at 1 and pans at 0.
struct Track
{
    GUID guid;
    double volume = 1.0, pan = 0.0;
    Fx fx[2];
    Send send;
    Item item;
};

Track tracks[3]; // [2] is the master
// Lowering this makes the last ordinary track disappear for CountTracks and GetTrack, while the
// array and the master at [2] stay as they are.
int trackCount = 2;

// Fills the whole GUID with one byte value, so two different numbers give two different GUIDs.
GUID guidNumbered(unsigned char n)
{
    GUID g;
    std::memset(&g, n, sizeof(g));
    return g;
}

// Four numbers go to each track: itself, its two FX and its take's FX. The first track gets 1 to
// 4, the second 5 to 8 and the master 9 to 12. Counting from 1 keeps the all-zero GUID out.
// Parameters, volumes and pans are not reset, so a check against a starting value needs a target
// that no earlier test wrote.
void build()
{
    unsigned char n = 1;
    for (auto& t : tracks)
    {
        t.guid = guidNumbered(n++);
        for (auto& f : t.fx)
            f.guid = guidNumbered(n++);
        t.item.take.fx.guid = guidNumbered(n++);
    }
}

// Undoes the cast made by handle. The pointer must have come from there, since nothing here checks
// it.
Track* track(MediaTrack* t)
{
    return reinterpret_cast<Track*>(t);
}
MediaTrack* handle(Track& t)
{
    return reinterpret_cast<MediaTrack*>(&t);
}
Fx* fxOf(MediaTrack* t, int fx)
{
    return fx >= 0 && fx < 2 ? &track(t)->fx[fx] : nullptr;
}
Fx* takeFx(MediaItem_Take* take, int fx)
{
    return fx == 0 ? &reinterpret_cast<Take*>(take)->fx : nullptr;
}
Send* sendOf(MediaTrack* t, int index)
{
    return index == 0 ? &track(t)->send : nullptr;
}

int CountTracks(ReaProject*)
{
    return trackCount;
}
MediaTrack* GetTrack(ReaProject*, int i)
{
    return i >= 0 && i < trackCount ? handle(tracks[i]) : nullptr;
}
MediaTrack* GetMasterTrack(ReaProject*)
{
    return handle(tracks[2]);
}
GUID* GetTrackGUID(MediaTrack* t)
{
    return &track(t)->guid;
}
GUID* TrackFX_GetFXGUID(MediaTrack* t, int fx)
{
    Fx* f = fxOf(t, fx);
    return f ? &f->guid : nullptr;
}
// Takes the null that fxOf and takeFx give for an unknown FX and passes it on, so the getters and
// setters for track and take FX share one path for a missing FX and a missing parameter. Valid
// parameters are 0 to 3.
double* paramOf(Fx* f, int p)
{
    return f && p >= 0 && p < 4 ? &f->params[p] : nullptr;
}
double readParam(double* p)
{
    // A missing parameter reads as -1, which lies outside the normalized range of 0 to 1.
    return p ? *p : -1.0;
}
bool writeParam(double* p, double v)
{
    // The comma expression stores the value and then yields true. For a null pointer the && stops
    // before the store and the result is false.
    return p && (*p = v, true);
}

double TrackFX_GetParamNormalized(MediaTrack* t, int fx, int p)
{
    return readParam(paramOf(fxOf(t, fx), p));
}
bool TrackFX_SetParamNormalized(MediaTrack* t, int fx, int p, double v)
{
    return writeParam(paramOf(fxOf(t, fx), p), v);
}
MediaItem* GetTrackMediaItem(MediaTrack* t, int i)
{
    return i == 0 ? reinterpret_cast<MediaItem*>(&track(t)->item) : nullptr;
}
MediaItem_Take* GetTake(MediaItem* item, int i)
{
    return i == 0 ? reinterpret_cast<MediaItem_Take*>(&reinterpret_cast<Item*>(item)->take)
                  : nullptr;
}
GUID* TakeFX_GetFXGUID(MediaItem_Take* take, int fx)
{
    Fx* f = takeFx(take, fx);
    return f ? &f->guid : nullptr;
}
double TakeFX_GetParamNormalized(MediaItem_Take* take, int fx, int p)
{
    return readParam(paramOf(takeFx(take, fx), p));
}
bool TakeFX_SetParamNormalized(MediaItem_Take* take, int fx, int p, double v)
{
    return writeParam(paramOf(takeFx(take, fx), p), v);
}
bool GetTrackUIVolPan(MediaTrack* t, double* volume, double* pan)
{
    if (volume)
        *volume = track(t)->volume;
    if (pan)
        *pan = track(t)->pan;
    return true;
}
double SetTrackUIVolume(MediaTrack* t, double v, bool, bool, int)
{
    return track(t)->volume = v;
}
double SetTrackUIPan(MediaTrack* t, double v, bool, bool, int)
{
    return track(t)->pan = v;
}
bool GetTrackSendUIVolPan(MediaTrack* t, int i, double* volume, double* pan)
{
    Send* s = sendOf(t, i);
    if (!s)
        return false;
    *volume = s->volume;
    *pan = s->pan;
    return true;
}
bool SetTrackSendUIVol(MediaTrack* t, int i, double v, int)
{
    Send* s = sendOf(t, i);
    return s && (s->volume = v, true);
}
bool SetTrackSendUIPan(MediaTrack* t, int i, double v, int)
{
    Send* s = sendOf(t, i);
    return s && (s->pan = v, true);
}

// Renews the GUIDs and points the function table at the fakes. The macro uses one name for both
// the table index and the fake, so the two must be spelled alike. The cast to void* drops the
// signature, so the compiler does not notice a fake whose parameters differ from REAPER's. Table
// entries not listed here keep what they held.
void bind()
{
    build();
#define FERRULO_FAKE_BIND(name)                                                                    \
    reaper_api::entries[reaper_api::index::name].store(reinterpret_cast<void*>(&fake::name))
    FERRULO_FAKE_BIND(CountTracks);
    FERRULO_FAKE_BIND(GetTrack);
    FERRULO_FAKE_BIND(GetMasterTrack);
    FERRULO_FAKE_BIND(GetTrackGUID);
    FERRULO_FAKE_BIND(TrackFX_GetFXGUID);
    FERRULO_FAKE_BIND(TrackFX_GetParamNormalized);
    FERRULO_FAKE_BIND(TrackFX_SetParamNormalized);
    FERRULO_FAKE_BIND(GetTrackMediaItem);
    FERRULO_FAKE_BIND(GetTake);
    FERRULO_FAKE_BIND(TakeFX_GetFXGUID);
    FERRULO_FAKE_BIND(TakeFX_GetParamNormalized);
    FERRULO_FAKE_BIND(TakeFX_SetParamNormalized);
    FERRULO_FAKE_BIND(GetTrackUIVolPan);
    FERRULO_FAKE_BIND(SetTrackUIVolume);
    FERRULO_FAKE_BIND(SetTrackUIPan);
    FERRULO_FAKE_BIND(GetTrackSendUIVolPan);
    FERRULO_FAKE_BIND(SetTrackSendUIVol);
    FERRULO_FAKE_BIND(SetTrackSendUIPan);
#undef FERRULO_FAKE_BIND
}
} // namespace fake

namespace
{
using Props = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

class AudioPathAllocations : public ::testing::Test
{
protected:
    AudioPathAllocations()
    {
        fake::bind();
        // One test lowers the count, and the fake project is shared by the whole program, so it is
        // set back for each test.
        fake::trackCount = 2;
    }

    void add(Props props, std::int32_t kind)
    {
        juce::ValueTree knob("Param1");
        for (const auto& [name, value] : props)
            knob.setProperty(name, value, nullptr);
        // Creating and initialising a destination happens before the counting starts, so
        // allocations made here do not matter.
        destinations.add(new ModulationDestination());
        initDestination(*destinations.getLast(), knob, kind, ModulationNodeType::destination);
    }

    // Reads and writes every destination as the audio pass does; the number
    // of allocations made meanwhile on this thread.
    long audioPassAllocations()
    {
        const long before = allocation_counter::ofThisThread();
        // Repeating the pass also catches an allocation that first happens after some rounds.
        // Writing a little more than was read makes an arriving write visible in the fake project.
        for (int round = 0; round < 50; ++round)
            for (auto* d : destinations)
            {
                const double v = d->readNormalized(0.5);
                d->writeNormalized(v + 0.01);
            }
        return allocation_counter::ofThisThread() - before;
    }

    juce::OwnedArray<ModulationDestination> destinations;
};
} // namespace

// Guards the other tests: if the counter were not hooked in, their expected zero would come out
// whatever the code did.
TEST_F(AudioPathAllocations, TheCounterSeesAllocations)
{
    const long before = allocation_counter::ofThisThread();
    auto text = std::make_unique<juce::String>(juce::String::repeatedString("x", 64));
    EXPECT_GT(allocation_counter::ofThisThread(), before);
}

// Covers track FX, take FX, track volume and pan, and send volume and pan.
TEST_F(AudioPathAllocations, ReadAndWriteOfEveryKindAllocateNothing)
{
    add({{IDs::Track, 0}, {IDs::FX, 1}, {IDs::Param, 1}}, DestinationKind::fxParameter);
    add({{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 2}, {IDs::Item, 0}, {IDs::Take, 0}},
        DestinationKind::fxParameter);
    add({{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    add({{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackPan);
    add({{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}}, DestinationKind::sendVolume);
    add({{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}}, DestinationKind::sendPan);
    add({{IDs::Track, -1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    // With two ordinary tracks, index 2 is one past the last of them and means the master.
    add({{IDs::Track, 2}, {IDs::FX, -1}}, DestinationKind::trackPan);

    EXPECT_EQ(audioPassAllocations(), 0);
    // The writes arrived.
    EXPECT_NE(fake::tracks[0].fx[1].params[1], 0.0);
    // A pass that did nothing would also count zero allocations, so these checks show that writes
    // reached a track FX, a take FX and a send.
    EXPECT_NE(fake::tracks[1].item.take.fx.params[2], 0.0);
    EXPECT_NE(fake::tracks[0].send.volume, 1.0);
}

// The targets fail in different ways: an FX index of -1 for an FX parameter, a second FX on a take
// that has one, send 3 where there is only send 0, and track 8 of two. The first two entries are
// valid when added and lose their track before the pass.
TEST_F(AudioPathAllocations, MismatchedAndMissingTargetsAllocateNothing)
{
    add({{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 1}}, DestinationKind::fxParameter);
    add({{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    add({{IDs::Track, 1}, {IDs::FX, -1}, {IDs::Param, 0}}, DestinationKind::fxParameter);
    add({{IDs::Track, 1}, {IDs::FX, 1}, {IDs::Item, 0}, {IDs::Take, 0}},
        DestinationKind::fxParameter);
    add({{IDs::Track, 1}, {IDs::FX, -1}, {IDs::Sendidx, 3}}, DestinationKind::sendPan);
    add({{IDs::Track, 8}, {IDs::FX, -1}}, DestinationKind::trackPan);
    // Track 1 leaves: its index now means the master, whose GUID differs.
    fake::trackCount = 1;

    EXPECT_EQ(audioPassAllocations(), 0);
}
