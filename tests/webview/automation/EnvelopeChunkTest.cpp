// The envelope's state chunk is edited only as a whole: a chunk larger than
// the first buffer is read again into a larger one, and one that cannot be
// read whole is never written back, so no point is ever lost.

#include "support/PageEventProject.h"

#include "modulation/carriers/CarrierEnvelope.h"
#include "support/PageDocument.h"

#include <cstring>
#include <functional>

namespace
{
// What REAPER's GetEnvelopeStateChunk answers while a test replaces it.
using ChunkReader = std::function<bool(TrackEnvelope*, char*, int)>;
// File-level state, because the function table takes plain function pointers that can carry none.
// While this is empty the simulated REAPER answers.
ChunkReader chunkReader;
std::vector<int> chunkReadSizes;
int chunkWrites = 0;
reaper::fn::GetEnvelopeStateChunk realRead = nullptr;
reaper::fn::SetEnvelopeStateChunk realWrite = nullptr;

bool readingChunk(TrackEnvelope* envelope, char* buffer, int size, bool isUndo)
{
    chunkReadSizes.push_back(size);
    return chunkReader ? chunkReader(envelope, buffer, size)
                       : realRead(envelope, buffer, size, isUndo);
}

// Counts the write and still carries it out, so a test can check both that it happened and what it
// left in the envelope.
bool writingChunk(TrackEnvelope* envelope, const char* text, bool isUndo)
{
    ++chunkWrites;
    return realWrite(envelope, text, isUndo);
}

// The search goes on behind the text just put in, so a replacement that contains the searched text
// is not replaced again. The searched text must not be empty: it would be found without end.
std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

class EnvelopeChunk : public PageEventProject
{
protected:
    EnvelopeChunk()
    {
        addHostAndSlot();
        addNode("Macro1", "macro-1");
        carrier = &addCarrier(extension.macrosTree.getChild(0));
        lane = valueEnvelope(*carrier, true);
        // Both real functions are kept before the entries are replaced, since the replacements
        // call them.
        realRead = simFunction<reaper::fn::GetEnvelopeStateChunk>("GetEnvelopeStateChunk");
        realWrite = simFunction<reaper::fn::SetEnvelopeStateChunk>("SetEnvelopeStateChunk");
        replaceEntry(reaper_api::index::GetEnvelopeStateChunk,
                     reinterpret_cast<void*>(&readingChunk));
        replaceEntry(reaper_api::index::SetEnvelopeStateChunk,
                     reinterpret_cast<void*>(&writingChunk));
    }

    ~EnvelopeChunk() override
    {
        // These outlive the fixture, so a reader or count left behind would reach the next test.
        chunkReader = nullptr;
        chunkReadSizes.clear();
        chunkWrites = 0;
    }

    ParamLinkJSFX* carrier = nullptr;
    TrackEnvelope* lane = nullptr;
};

TEST_F(EnvelopeChunk, AChunkLargerThan32KiBIsReadWholeAndKeepsEveryPoint)
{
    addPoints(lane, 3000);
    const auto before = chunkOf(lane);
    // Above 65536 bytes the first two buffers are too small, which gives the reads 32768, 65536
    // and 131072. The log is cleared after this, so that only the event's own reads are in it.
    ASSERT_GT(before.size(), 65536u);
    chunkReadSizes.clear();
    chunkWrites = 0;

    sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
    EXPECT_EQ(chunkReadSizes, std::vector<int>({32768, 65536, 131072}));
    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", false);

    EXPECT_EQ(chunkWrites, 2);
    EXPECT_EQ(ReaperApi::CountEnvelopePoints(lane), 3000);
    // The whole text is compared, so a lost or altered point would show as well as a wrong ACT or
    // VIS.
    EXPECT_EQ(chunkOf(lane), replacedAll(replacedAll(before, "ACT 1", "ACT 0"), "VIS 1", "VIS 0"));
}

TEST_F(EnvelopeChunk, AChunkThatCannotBeReadWholeIsNeverWrittenBack)
{
    addPoints(lane, 40);
    const auto whole = chunkOf(lane);
    chunkWrites = 0;
    const struct
    {
        const char* what;
        ChunkReader reader;
        size_t reads;
    } cases[] = {
        {"larger than the largest buffer",
         [](TrackEnvelope*, char* buffer, int size)
         {
             // REAPER cuts it to fit, whatever the size.
             std::memset(buffer, 'x', (size_t)size - 1);
             // The text fills the buffer at each size, so it never looks complete. Doubling from
             // 32768, the twelfth read has 67108864 bytes, and after it the handler gives up.
             buffer[size - 1] = 0;
             return true;
         },
         12},
        {"cut short before its closing line",
         [whole](TrackEnvelope*, char* buffer, int size)
         {
             // Well short of the buffer's size but without the final bracket, so a larger buffer
             // would not help and one read is enough.
             const auto cut = whole.substr(0, whole.rfind(">"));
             std::snprintf(buffer, (size_t)size, "%s", cut.c_str());
             return true;
         },
         1},
        {"REAPER answers false", [](TrackEnvelope*, char*, int) { return false; }, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        chunkReader = c.reader;
        chunkReadSizes.clear();
        sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
        EXPECT_EQ(chunkReadSizes.size(), c.reads);
        EXPECT_EQ(chunkWrites, 0);
        // Taken out before the check, so that chunkOf reads the envelope's real chunk and not the
        // case's answer.
        chunkReader = nullptr;
        EXPECT_EQ(chunkOf(lane), whole) << "no point lost";
        EXPECT_EQ(ReaperApi::CountEnvelopePoints(lane), 40);
    }
}

// A lane longer than 32 KiB, shown: the page is told so, and one toggle
// (the page asks to hide what it shows) hides it, every point kept.
TEST_F(EnvelopeChunk, ALaneLongerThan32KiBShowsAsItIsAndOneToggleHidesIt)
{
    addPoints(lane, 1500);
    ASSERT_GT(chunkOf(lane).size(), 32768u);
    const auto laneShown = [this]
    {
        page.scripts.clear();
        extension.parseReact();
        const auto received = documentsReceived(page.scripts);
        EXPECT_FALSE(received.documents.isEmpty());
        // The expectation above does not leave the lambda, and an ASSERT cannot stand in one that
        // returns a value, so this keeps the lookup from running on an empty list.
        if (received.documents.isEmpty())
            return juce::var();
        for (const auto& node : *received.lastDocument()["nodes"].getArray())
            if (node["id"].toString() == "macro-1")
                return node["data"]["automationLaneVisible"];
        return juce::var();
    };
    ASSERT_EQ(laneShown(), juce::var(true));

    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", false);
    EXPECT_EQ(laneShown(), juce::var(false));
    EXPECT_NE(chunkOf(lane).find("VIS 0"), std::string::npos);
    EXPECT_EQ(ReaperApi::CountEnvelopePoints(lane), 1500);
}
