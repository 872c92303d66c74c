// The pending change turned into the target the page's "add last touched"
// commands make a knob for.

#include "CaptureProject.h"

// These tests check how resolveCapturedTarget() builds capture.target from the pending kind and
// the last-touched fields. They fill those fields by hand, or through captureTouchedState(),
// instead of running tick(). Each call to resolve() then refills the one shared target, so a test
// must read it before resolving again.
class ResolveTarget : public CaptureProject
{
protected:
    ParameterCapture& capture = extension.parameterCapture;

    bool resolve() { return capture.resolveCapturedTarget(250, 130, extension.projectScan); }
};

TEST_F(ResolveTarget, NothingPendingGivesNoTarget)
{
    // The place passed in (250, 130) is stored even when no target results; a kind that matches
    // nothing, here 7, is refused like none at all.
    EXPECT_FALSE(resolve());
    EXPECT_EQ(capture.placeX, 250);
    EXPECT_EQ(capture.placeY, 130);
    capture.pendingKind = 7;
    EXPECT_FALSE(resolve());
}

TEST_F(ResolveTarget, VolumePanAndSendsGetTheirLabelsAndNormalisedValues)
{
    ReaperApi::CreateTrackSend(synth, bus);
    // Gains are expected as half their square root: 1.0 gives 0.5 and 4.0 gives 1.0. Pans are
    // expected as (pan + 1) / 2: -0.5 gives 0.25 and 1.0 gives 1.0.
    ReaperApi::SetMediaTrackInfo_Value(synth, "D_VOL", 1.0);
    ReaperApi::SetMediaTrackInfo_Value(synth, "D_PAN", -0.5);
    ReaperApi::SetTrackSendUIVol(synth, 0, 4.0, 1);
    ReaperApi::SetTrackSendUIPan(synth, 0, 1.0, 1);
    MediaTrack* master = ReaperApi::GetMasterTrack(nullptr);

    struct Case
    {
        const char* what;
        std::int32_t kind;
        MediaTrack* track;
        juce::String fxName, paramName;
        double value;
        // Labels count tracks from one, so index 2 reads "Vol 3" and the master's -1 reads "Vol
        // 0". A sendIndex of -2 means no send.
        std::int32_t trackIndex, sendIndex;
    };
    const std::vector<Case> cases{
        {"volume", TouchKind::trackVolume, synth, "Vol 3", "Vol", 0.5, 2, -2},
        {"pan", TouchKind::trackPan, synth, "Pan 3", "Pan", 0.25, 2, -2},
        {"master volume", TouchKind::trackVolume, master, "Vol 0", "Vol", 0.5, -1, -2},
        {"send volume", TouchKind::sendVolume, synth, "SendVol 3 1", "SendVol", 1.0, 2, 0},
        {"send pan", TouchKind::sendPan, synth, "SendPan 3 1", "SendPan", 1.0, 2, 0},
    };
    for (const auto& c : cases)
    {
        const bool send = c.sendIndex >= 0;
        capture.pendingKind = c.kind;
        capture.lastTrack = c.track;
        capture.lastTrackIndex = c.trackIndex;
        capture.lastSendTrack = c.trackIndex;
        capture.lastSendIndex = c.sendIndex;
        capture.lastSendKind = c.kind;
        ASSERT_TRUE(resolve()) << c.what;
        const auto& target = capture.target;
        EXPECT_EQ(target.kind, c.kind) << c.what;
        EXPECT_EQ(target.trackIndex, c.trackIndex) << c.what;
        EXPECT_EQ(target.fxIndex, -1) << c.what;
        // Targets that are not effects have no parameter index, so the kind stands in its place,
        // with fxIndex -1.
        EXPECT_EQ(target.paramIndex, c.kind) << c.what;
        EXPECT_EQ(target.sendIndex, send ? c.sendIndex : -2) << c.what;
        EXPECT_EQ(target.fxName, c.fxName) << c.what;
        EXPECT_EQ(target.paramName, c.paramName) << c.what;
        EXPECT_NEAR(target.value, c.value, 1e-9) << c.what;
    }
}

TEST_F(ResolveTarget, ATakeFxParameterIsReadThroughItsTakeAndNamedFromTheScan)
{
    // The track's own filter shares FX index 0 and parameter 1 with the take's gain effect; a read
    // through the track would give 0.9 instead of 0.3.
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.9);
    moveTakeParam(0, 1, 0.3);
    capture.captureTouchedState();
    capture.pendingKind = TouchKind::fxParameter;

    ASSERT_TRUE(resolve());
    const auto& target = capture.target;
    EXPECT_EQ(target.trackIndex, 2);
    EXPECT_EQ(target.fxIndex, 0);
    EXPECT_EQ(target.paramIndex, 1);
    EXPECT_EQ(target.itemIndex, 0);
    EXPECT_EQ(target.takeIndex, 0);
    EXPECT_EQ(target.fxName, "VST3: SimGain (Simulated Audio)");
    EXPECT_EQ(target.paramName, "Pan");
    EXPECT_DOUBLE_EQ(target.value, 0.3);
}
