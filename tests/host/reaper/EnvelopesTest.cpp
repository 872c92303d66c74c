// FX parameter envelopes and their state chunks, and track envelopes.

#include "platform/reaper/Model.h"
#include "reaper/SimFixture.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

class EnvelopesTest : public SimTest
{
protected:
    MediaTrack* track = sim.addTrack("slot");
    int fx = api.TrackFX_AddByName(track, "3-Band EQ", false, -1);
};

TEST_F(EnvelopesTest, GetFxEnvelopeCreatesOnRequestAndUnbypasses)
{
    EXPECT_EQ(api.GetFXEnvelope(track, fx, 0, false), nullptr);
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 0, true);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(api.GetFXEnvelope(track, fx, 0, false), env);
    EXPECT_EQ(api.GetFXEnvelope(track, fx, 99, true), nullptr);
    EXPECT_EQ(api.GetFXEnvelope(track, 5, 0, true), nullptr);

    const std::string created = chunk(env);
    EXPECT_EQ(created.rfind("<PARMENV 0 0.000000 1.000000 0.500000\n", 0), 0u) << created;
    EXPECT_TRUE(contains(created, "\nACT 1 -1\n")) << created;
    EXPECT_TRUE(contains(created, "\nVIS 1 1 1\n")) << created;
    EXPECT_TRUE(contains(created, "\nARM 0\n")) << created;
    EXPECT_EQ(created.substr(created.size() - 2), ">\n");

    ASSERT_TRUE(api.SetEnvelopeStateChunk(env, replaced(created, "ACT 1", "ACT 0").c_str(), false));
    char value[256] = {};
    api.GetSetEnvelopeInfo_String(env, "ACTIVE", value, false);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(api.GetFXEnvelope(track, fx, 0, true), env);
    api.GetSetEnvelopeInfo_String(env, "ACTIVE", value, false);
    EXPECT_STREQ(value, "1") << "create un-bypasses";
}

TEST_F(EnvelopesTest, ChunkEditsAreReadBack)
{
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 1, true);
    const std::string base = chunk(env);
    const std::string withPoints = replaced(base, ">\n",
                                            "PT 0 0.5 0\n"
                                            "PT 1.5 0.8 0 0 1\n"
                                            "<POOLEDENVINST 1 0 4\nsomething\n>\n"
                                            "PT 0.75 0.2 1\n"
                                            ">\n");
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
        int points;
        const char* visible;
        const char* active;
    };
    const Case cases[] = {
        {"points", withPoints, true, 3, "1", "1"},
        {"hidden lane", replaced(withPoints, "VIS 1", "VIS 0"), true, 3, "0", "1"},
        {"bypassed", replaced(withPoints, "ACT 1", "ACT 0"), true, 3, "1", "0"},
        // Refused texts leave the envelope as the last accepted one left it.
        {"not a chunk", "PT 0 1 0\n", false, 3, "1", "0"},
        {"another kind", replaced(base, "<PARMENV", "<VOLENV2"), false, 3, "1", "0"},
        {"unclosed", replaced(withPoints, "PT 0.75 0.2 1\n>\n", ""), false, 3, "1", "0"},
        {"bad point", replaced(base, ">\n", "PT zero 1 0\n>\n"), false, 3, "1", "0"},
        {"no points", base, true, 0, "1", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(api.SetEnvelopeStateChunk(env, c.text.c_str(), false), c.accepted);
        EXPECT_EQ(api.CountEnvelopePoints(env), c.points);
        char value[256] = {};
        api.GetSetEnvelopeInfo_String(env, "VISIBLE", value, false);
        EXPECT_STREQ(value, c.visible);
        api.GetSetEnvelopeInfo_String(env, "ACTIVE", value, false);
        EXPECT_STREQ(value, c.active);
    }

    ASSERT_TRUE(api.SetEnvelopeStateChunk(env, withPoints.c_str(), false));
    const std::string stored = chunk(env);
    EXPECT_TRUE(contains(stored, "<POOLEDENVINST 1 0 4\nsomething\n>\n")) << stored;
    EXPECT_LT(stored.find("PT 0.000000000000 0.5"), stored.find("PT 0.750000000000 0.2"))
        << "points in time order";
    EXPECT_TRUE(contains(stored, "PT 1.500000000000 0.8000000000 0 0 1\n")) << stored;
}

// A chunk that does not fit the buffer is cut to it (its last byte the
// terminating zero), and the call answers false; one that fits with its
// zero answers true.
TEST_F(EnvelopesTest, AChunkLongerThanTheBufferIsCutAndTheReadFails)
{
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 1, true);
    const std::string whole = chunk(env);
    const int fits = (int)whole.size() + 1;
    std::vector<char> buffer((size_t)fits, 'x');
    EXPECT_TRUE(api.GetEnvelopeStateChunk(env, buffer.data(), fits, false));
    EXPECT_EQ(std::string(buffer.data()), whole);
    std::fill(buffer.begin(), buffer.end(), 'x');
    EXPECT_FALSE(api.GetEnvelopeStateChunk(env, buffer.data(), fits - 1, false));
    EXPECT_EQ(std::string(buffer.data()), whole.substr(0, whole.size() - 1));
}

TEST_F(EnvelopesTest, DeletingAllPointsEmptiesTheEnvelope)
{
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 2, true);
    const std::string text = replaced(chunk(env), ">\n", "PT 0 0 0\nPT 1 1 0\nPT 2 0 0\n>\n");
    ASSERT_TRUE(api.SetEnvelopeStateChunk(env, text.c_str(), false));
    ASSERT_TRUE(api.DeleteEnvelopePointRange(env, 0.5, 2.0));
    EXPECT_EQ(api.CountEnvelopePoints(env), 2) << "the end of the range is excluded";
    ASSERT_TRUE(api.DeleteEnvelopePointRange(env, -1e15, 1e15));
    EXPECT_EQ(api.CountEnvelopePoints(env), 0);
    EXPECT_FALSE(contains(chunk(env), "\nPT "));
}

TEST_F(EnvelopesTest, StringKeysIncludingTheDisplayName)
{
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 0, true);
    char text[256] = {};
    ASSERT_TRUE(api.GetSetEnvelopeInfo_String(env, "ENVELOPENAME", text, false));
    EXPECT_STREQ(text, "Low Gain / JS: 3-Band EQ");
    ASSERT_TRUE(api.GetSetEnvelopeInfo_String(env, "GUID", text, false));
    EXPECT_EQ(text[0], '{');
    EXPECT_EQ(api.GetTrackEnvelopeByChunkName(track, text), env);
    EXPECT_FALSE(api.GetSetEnvelopeInfo_String(env, "GUID", text, true));
    char one[] = "1";
    ASSERT_TRUE(api.GetSetEnvelopeInfo_String(env, "ARM", one, true));
    EXPECT_TRUE(contains(chunk(env), "\nARM 1\n"));
    char ext[] = "kept";
    ASSERT_TRUE(api.GetSetEnvelopeInfo_String(env, "P_EXT:mine", ext, true));
    std::memset(text, 0, sizeof(text));
    ASSERT_TRUE(api.GetSetEnvelopeInfo_String(env, "P_EXT:mine", text, false));
    EXPECT_STREQ(text, "kept");
    EXPECT_FALSE(api.GetSetEnvelopeInfo_String(env, "NO_SUCH_KEY", text, false));
}

TEST_F(EnvelopesTest, TrackEnvelopesAreFoundByNameChunkAndIndex)
{
    TrackEnvelope* volume = sim.addTrackEnvelope(track, "Volume");
    TrackEnvelope* param = api.GetFXEnvelope(track, fx, 0, true);
    EXPECT_EQ(api.CountTrackEnvelopes(track), 2);
    EXPECT_EQ(api.GetTrackEnvelope(track, 0), volume);
    EXPECT_EQ(api.GetTrackEnvelope(track, 1), param);
    EXPECT_EQ(api.GetTrackEnvelope(track, 2), nullptr);
    EXPECT_EQ(api.GetTrackEnvelopeByName(track, "Volume"), volume);
    EXPECT_EQ(api.GetTrackEnvelopeByName(track, "Pan"), nullptr);
    EXPECT_EQ(api.GetTrackEnvelopeByChunkName(track, "<VOLENV2"), volume);
    EXPECT_EQ(chunk(volume).rfind("<VOLENV2\n", 0), 0u);

    // Deleting the FX takes its envelopes with it.
    api.TrackFX_Delete(track, fx);
    EXPECT_EQ(api.CountTrackEnvelopes(track), 1);
    EXPECT_EQ(api.CountEnvelopePoints(param), 0);
    char gone[8];
    EXPECT_FALSE(api.GetEnvelopeStateChunk(param, gone, sizeof(gone), false));
}

TEST_F(EnvelopesTest, EvaluationInterpolatesBetweenPoints)
{
    TrackEnvelope* env = api.GetFXEnvelope(track, fx, 0, true);
    const std::string text = replaced(chunk(env), ">\n", "PT 1 0 0\nPT 3 1 1\nPT 4 0.5 0\n>\n");
    ASSERT_TRUE(api.SetEnvelopeStateChunk(env, text.c_str(), false));
    struct Case
    {
        double time, value, slopePerSample;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {2.0, 0.5, 0.5 / 1000},
        {3.5, 1.0, 0.0},
        {5.0, 0.5, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        double value = -1, d1 = -1, d2 = -1, d3 = -1;
        EXPECT_GT(api.Envelope_Evaluate(env, c.time, 1000.0, 16, &value, &d1, &d2, &d3), 0);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(d1, c.slopePerSample);
    }
}

TEST_F(EnvelopesTest, ParameterWritesRecordAutomationOnlyInWritingModesWhilePlaying)
{
    struct Case
    {
        int mode;
        int playState;
        bool writes;
    };
    const Case cases[] = {{0, 1, false}, {1, 1, false}, {2, 1, true},  {3, 1, true},
                          {4, 1, true},  {5, 1, false}, {3, 0, false}, {3, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.playState));
        const int f = api.TrackFX_AddByName(track, "SimGain", false, -1);
        api.SetTrackAutomationMode(track, c.mode);
        EXPECT_EQ(api.GetTrackAutomationMode(track), c.mode);
        sim.setPlayState(c.playState);
        api.TrackFX_SetParamNormalized(track, f, 0, 0.25);
        TrackEnvelope* env = api.GetFXEnvelope(track, f, 0, false);
        EXPECT_EQ(env != nullptr && api.CountEnvelopePoints(env) == 1, c.writes);
    }
}

// A lane a write records is REAPER's own until it is asked for with create;
// one made on request never is, and a write onto it keeps it the caller's.
TEST_F(EnvelopesTest, ALaneARecordingMadeIsMarkedUntilAskedForWithCreate)
{
    const auto recorded = [](TrackEnvelope* envelope)
    {
        auto* state = simreaper::State::active();
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        return state->envelope(envelope)->recorded;
    };
    const int f = api.TrackFX_AddByName(track, "SimGain", false, -1);
    TrackEnvelope* requested = api.GetFXEnvelope(track, f, 1, true);
    api.SetTrackAutomationMode(track, 3);
    sim.setPlayState(1);

    api.TrackFX_SetParamNormalized(track, f, 0, 0.25);
    api.TrackFX_SetParamNormalized(track, f, 1, 0.25);
    TrackEnvelope* made = api.GetFXEnvelope(track, f, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(recorded(made));
    EXPECT_FALSE(recorded(requested));

    api.TrackFX_SetParamNormalized(track, f, 0, 0.5);
    EXPECT_TRUE(recorded(made));
    EXPECT_EQ(api.GetFXEnvelope(track, f, 0, true), made);
    EXPECT_FALSE(recorded(made));
    api.TrackFX_SetParamNormalized(track, f, 0, 0.75);
    EXPECT_FALSE(recorded(made));
    EXPECT_EQ(api.CountEnvelopePoints(made), 1); // one point per play position
}
