// Whether a macro's or LFO's automation lane is shown: read from the state
// chunk of the envelope of its carrier's first parameter in the simulated
// REAPER, and false whenever that cannot be told.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"

#include <cstring>
#include <functional>

namespace
{
// macro-1 and lfo-1 state no slot of their own and are exported with slot-a selected, while
// macro-2 sits in slot-b. The last test relies on this split: three carriers, but only two chunk
// reads.
const char* sourcesInTwoSlots = R"(
<Ferrulo selected_slot="slot-a">
  <Params/>
  <Macros>
    <Macro1 id="macro-1" Text="One"/>
    <LFO1 id="lfo-1"><Props/></LFO1>
    <Macro2 id="macro-2" selected_slot="slot-b"/>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)";
} // namespace

class LaneVisibility : public EditorStateExport
{
protected:
    LaneVisibility()
    {
        slotTrack = sim.addTrack("Slot 1");
        load(sourcesInTwoSlots);
    }

    // The node's carrier on the slot track, known to the instance.
    int addCarrier(const juce::String& id)
    {
        // The location is read before release(), because the record pointer is given up there and
        // can no longer be asked. The list then holds the record, and the caller gets only the
        // effect's index on slotTrack.
        auto record = recordFor(slotTrack, child(id));
        const auto location = record->resolve();
        extension->carriers.add(record.release());
        return location.fxIndex;
    }

    // The final true asks REAPER to create the envelope of parameter 0 if there is none, so
    // calling this is itself a setup step: it makes the lane, and the lane starts out shown.
    TrackEnvelope* laneOf(int fx) const { return ReaperApi::GetFXEnvelope(slotTrack, fx, 0, true); }

    void setVisible(TrackEnvelope* lane, bool visible) const
    {
        // The call takes a writable char pointer both for reading and for writing, so the text
        // goes through a local buffer. The final true makes it a write.
        char value[256] = {};
        value[0] = visible ? '1' : '0';
        ReaperApi::GetSetEnvelopeInfo_String(lane, "VISIBLE", value, true);
    }

    bool laneVisible(const juce::var& document, const juce::String& id) const
    {
        // A missing key gives a void var, which converts to false just as a stored false does.
        return nodeData(document, id)["automationLaneVisible"];
    }

    MediaTrack* slotTrack = nullptr;
};

TEST_F(LaneVisibility, ReadFromTheCarriersFirstParameterEnvelope)
{
    using Setup = std::function<void(int fx)>;
    // chunkReads tells how far the export got. Zero means the answer was settled before the chunk
    // was asked for, one means the chunk itself decided it.
    const struct
    {
        const char* what;
        Setup setup;
        bool visible;
        int chunkReads;
    } cases[] = {
        {"no envelope", [](int) {}, false, 0},
        {"a shown lane", [this](int fx) { laneOf(fx); }, true, 1},
        {"a hidden lane", [this](int fx) { setVisible(laneOf(fx), false); }, false, 1},
        {"a MIDI envelope, even shown",
         [this](int fx)
         {
             // The lane is shown here as in the second case, so both the false result and the
             // absence of a chunk read come from the name alone.
             sim.renameFx(slotTrack, fx, "MIDI carrier");
             laneOf(fx);
         },
         false, 0},
        {"the carrier's effect is gone",
         [this](int fx)
         {
             laneOf(fx);
             ReaperApi::TrackFX_Delete(slotTrack, fx);
         },
         false, 0},
        {"the chunk function unbound",
         [this](int fx)
         {
             laneOf(fx);
             unbind(reaper_api::index::GetEnvelopeStateChunk);
         },
         false, 0},
        {"the envelope function unbound",
         [this](int fx)
         {
             // The lane has to be made first, since laneOf goes through the very entry that is
             // unbound next.
             laneOf(fx);
             unbind(reaper_api::index::GetFXEnvelope);
         },
         false, 0},
        {"the envelope name function unbound",
         [this](int fx)
         {
             laneOf(fx);
             unbind(reaper_api::index::GetSetEnvelopeInfo_String);
         },
         false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        load(sourcesInTwoSlots);
        extension->carriers.clear();
        // Each case gets a track of its own, so effects renamed or deleted by one case cannot
        // shift the index that addCarrier returns in the next.
        slotTrack = sim.addTrack(std::string("Slot for ") + c.what);
        const int fx = addCarrier("macro-1");
        c.setup(fx);
        // Setup may call the counted functions itself, so the counters are cleared after it and
        // hold only the calls made by the export.
        resetCalls();
        const auto document = exported();
        // Entries unbound by a case are bound again at once, because the next pass needs them in
        // addCarrier and laneOf.
        restoreEntries();
        EXPECT_EQ(laneVisible(document, "macro-1"), c.visible);
        EXPECT_EQ(calls(reaper_api::index::GetEnvelopeStateChunk), c.chunkReads);
        for (auto* carrier : extension->carriers)
            carrier->keepFx = true;
    }
}

// A lane whose chunk is longer than the first 32 KiB buffer (REAPER cuts it
// to the buffer and answers false) is read again into a larger one: it
// reads as it is, however long. A read REAPER fails for another cause (the
// buffer left unfilled) reads as hidden.
TEST_F(LaneVisibility, ALaneLongerThanTheFirstBufferReadsAsItIs)
{
    const int fx = addCarrier("macro-1");
    auto* lane = laneOf(fx);
    std::vector<char> chunk(size_t{1} << 20, 0);
    ASSERT_TRUE(ReaperApi::GetEnvelopeStateChunk(lane, chunk.data(), (int)chunk.size(), false));
    std::string text = chunk.data();
    std::string points;
    // As written, each line has 10 characters plus the digits of i, 19,890 in all, which is below
    // 32768. The length that matters is therefore that of the chunk read back after it is set, and
    // the assertion on strlen checks it there.
    for (int i = 0; i < 1500; ++i)
        points += "PT " + std::to_string(i) + " 0.5 0\n";
    // The last closing bracket ends the envelope's block, so the points are inserted just before
    // it to stay inside the block.
    text.insert(text.rfind('>'), points);
    ASSERT_TRUE(ReaperApi::SetEnvelopeStateChunk(lane, text.c_str(), false));
    ASSERT_TRUE(ReaperApi::GetEnvelopeStateChunk(lane, chunk.data(), (int)chunk.size(), false));
    ASSERT_GT(std::strlen(chunk.data()), 32768u);
    ASSERT_FALSE(ReaperApi::GetEnvelopeStateChunk(lane, chunk.data(), 32768, false))
        << "REAPER says it did not fit";

    // Two reads are expected in each pass: one that fails at 32 KiB and one that succeeds at 64
    // KiB. Adding many more points would outgrow the second buffer and change the count.
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        setVisible(lane, shown);
        resetCalls();
        EXPECT_EQ(laneVisible(exported(), "macro-1"), shown);
        EXPECT_EQ(calls(reaper_api::index::GetEnvelopeStateChunk), 2) << "32 and 64 KiB";
    }

    // The lane is shown again first, so that the false below can come only from the failed read
    // and not from the hidden state left by the loop.
    setVisible(lane, true);
    // The plus sign turns the captureless lambda into a plain function pointer, which
    // reinterpret_cast needs. Unlike a read cut to the buffer, this one writes nothing into it.
    replaceEntry(reaper_api::index::GetEnvelopeStateChunk,
                 reinterpret_cast<void*>(+[](TrackEnvelope*, char*, int, bool) { return false; }));
    EXPECT_FALSE(laneVisible(exported(), "macro-1")) << "a read failed for another cause";
}

TEST_F(LaneVisibility, OneChunkReadPerExportedMacroOrLfoWithACarrier)
{
    laneOf(addCarrier("macro-1"));
    laneOf(addCarrier("lfo-1"));
    // macro-2 has a carrier and a lane like the others, so only its slot keeps it out of the
    // counts below.
    laneOf(addCarrier("macro-2"));
    resetCalls();
    const auto document = exported();
    EXPECT_TRUE(laneVisible(document, "macro-1"));
    EXPECT_TRUE(laneVisible(document, "lfo-1"));
    EXPECT_EQ(calls(reaper_api::index::GetEnvelopeStateChunk), 2) << "not for another slot's";
    EXPECT_EQ(calls(reaper_api::index::GetSetEnvelopeInfo_String), 2);
}
