// What the capture notices outside mapping mode and what the page hears of
// it: each kind of target moved just below and just above the threshold,
// names that could break the page's script, the maker's own effects, known
// targets and a project whose track count changes.

#include "CaptureProject.h"

#include "unit/PageScriptRunner.h"

#include <functional>

namespace
{
struct KindCase
{
    const char* what;
    std::int32_t kind;
    std::function<void(double offset)> moveBy; // offset 0 sets the baseline
    juce::String descriptor;
    juce::String value; // as the page gets it, for an offset of 0.006
};
} // namespace

class CaptureKinds : public CaptureProject
{
protected:
    void setVolume(MediaTrack* t, double v) { ReaperApi::SetMediaTrackInfo_Value(t, "D_VOL", v); }
    void setPan(MediaTrack* t, double p) { ReaperApi::SetMediaTrackInfo_Value(t, "D_PAN", p); }

    // The capture forgets what it reported, so the next change shows.
    void forgetReported()
    {
        extension.parameterCapture.pendingKind = TouchKind::none;
        extension.lastTouchedDescriptor.clear();
        page.scripts.clear();
    }
};

// A move of 0.004 is no change; 0.006 is, and the page hears of it once,
// with the value that moved.
TEST_F(CaptureKinds, EachKindIsCapturedAboveTheThresholdOnly)
{
    // The take's gain and the track filter share FX index 0: the take's
    // value must come from the take, not from the track's filter.
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.2);
    ReaperApi::CreateTrackSend(synth, bus);
    ReaperApi::CreateTrackSend(synth, bus);
    MediaTrack* master = ReaperApi::GetMasterTrack(nullptr);

    const std::vector<KindCase> cases{
        {"track FX parameter", TouchKind::fxParameter,
         [&](double d) { moveParam(synth, 0, 1, 0.5 + d); },
         "VST3: SimFilter (Simulated Audio): Resonance", "0.506000"},
        {"take FX parameter", TouchKind::fxParameter,
         [&](double d) { moveTakeParam(0, 0, 0.5 + d); }, "VST3: SimGain (Simulated Audio): Gain",
         "0.506000"},
        {"track volume", TouchKind::trackVolume,
         [&](double d)
         {
             sim.touchTrack(synth);
             setVolume(synth, 1.0 + d);
         },
         "Track 3: Vol", "1.006000"},
        {"track pan", TouchKind::trackPan,
         [&](double d)
         {
             sim.touchTrack(synth);
             setPan(synth, -0.5 - d);
         },
         "Track 3: Pan", "0.247000"},
        {"master volume", TouchKind::trackVolume,
         [&](double d)
         {
             sim.touchTrack(master);
             setVolume(master, 0.5 + d);
         },
         "Master: Vol", "0.506000"},
        {"second send's volume", TouchKind::sendVolume,
         [&](double d) { ReaperApi::SetTrackSendUIVol(synth, 1, 0.5 + d, 1); },
         "Track 3 Send 2: Vol", "0.506000"},
        {"first send's pan", TouchKind::sendPan,
         [&](double d) { ReaperApi::SetTrackSendUIPan(synth, 0, 0.2 + d, 1); },
         "Track 3 Send 1: Pan", "0.603000"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.moveBy(0.0);
        tick();
        tick();
        forgetReported();

        c.moveBy(0.004);
        tick();
        EXPECT_EQ(extension.parameterCapture.pendingKind, TouchKind::none);
        EXPECT_TRUE(noticesSent().isEmpty());

        c.moveBy(0.006);
        tick();
        tick();
        EXPECT_EQ(extension.parameterCapture.pendingKind, c.kind);
        ASSERT_EQ(noticesSent().size(), 1) << noticesSent().joinIntoString("\n");
        EXPECT_TRUE(
            noticesSent()[0].contains("window.__lastTouchedParam = '" + c.descriptor + "';"))
            << noticesSent()[0];
        EXPECT_TRUE(noticesSent()[0].contains("window.__lastTouchedValue = " + c.value + ";"))
            << noticesSent()[0];
    }
}

// FX names are the user's (renamed FX), parameter names a third party's:
// whatever they hold reaches the page's globals and event as it is, and
// runs nothing.
TEST_F(CaptureKinds, HostileNamesArriveIntactInThePage)
{
    const juce::String hostileFx = juce::String::fromUTF8(
        "Evil\\ \"FX\" it's\nline\r\n</script><script>alert(1)</script>\xe2\x80\xa8 `${x}` \\");
    const juce::String hostileParam = "Cut\\ \"off\" it's </script><script>alert(2)</script> \\";
    resource.write("Effects/Vendor/hostile.jsfx",
                   "desc:Hostile\r\nslider1:0<0,1,0.01>" + hostileParam.toStdString() + "\r\n");
    const int fx = addFx(bus, "JS:Vendor/hostile.jsfx");
    ASSERT_GE(fx, 0);
    ASSERT_TRUE(sim.renameFx(bus, fx, hostileFx.toStdString()));
    rescan();
    moveParam(bus, fx, 0, 0.25);
    tick();

    ASSERT_EQ(noticesSent().size(), 1);
    const auto result = page_script::run({noticesSent()[0]});
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);

    const juce::String expected = hostileFx + ": " + hostileParam;
    EXPECT_EQ(result["globals"]["__lastTouchedParam"].toString(), expected);
    EXPECT_DOUBLE_EQ((double)result["globals"]["__lastTouchedValue"], 0.25);
    const auto* calls = result["calls"].getArray();
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->size(), 1) << juce::JSON::toString(result["calls"]);
    EXPECT_EQ(calls->getReference(0)["fn"].toString(), "dispatchEvent");
    const auto event = calls->getReference(0)["args"][0];
    EXPECT_EQ(event["type"].toString(), "lastTouchedChanged");
    EXPECT_EQ(event["detail"].toString(), expected);
}

TEST_F(CaptureKinds, TheMakersEffectsAndKnownTargetsAreNotOffered)
{
    // A carrier's slider (the maker's effect) is never reported.
    moveParam(slotTrack, 0, 0, 0.7);
    tick();
    EXPECT_EQ(extension.parameterCapture.pendingKind, TouchKind::none);
    EXPECT_TRUE(noticesSent().isEmpty());

    // A parameter a knob already has reads "None".
    juce::ValueTree knob{"Param1"};
    knob.setProperty(IDs::Track, 2, nullptr);
    knob.setProperty(IDs::FX, 0, nullptr);
    knob.setProperty(IDs::Param, 1, nullptr);
    extension.paramsTree.appendChild(knob, nullptr);
    moveParam(synth, 0, 1, 0.9);
    tick();
    ASSERT_EQ(noticesSent().size(), 1);
    EXPECT_TRUE(noticesSent()[0].contains("window.__lastTouchedParam = 'None';"));

    // Another parameter of the same FX is offered once.
    moveParam(synth, 0, 2, 0.1);
    tick();
    tick();
    ASSERT_EQ(noticesSent().size(), 2);
    EXPECT_TRUE(noticesSent()[1].contains("'VST3: SimFilter (Simulated Audio): Drive'"));
}

// Sends watched while the track count changes: a new baseline, no report.
TEST_F(CaptureKinds, ANewTrackTakesANewSendBaselineWithoutReporting)
{
    ReaperApi::CreateTrackSend(synth, bus);
    tick();
    ReaperApi::SetTrackSendUIVol(synth, 0, 0.3, 1);
    sim.addTrack("New");
    tick();
    EXPECT_EQ(extension.parameterCapture.pendingKind, TouchKind::none);

    ReaperApi::SetTrackSendUIVol(synth, 0, 0.6, 1);
    tick();
    EXPECT_EQ(extension.parameterCapture.pendingKind, TouchKind::sendVolume);
    EXPECT_EQ(extension.parameterCapture.lastSendTrack, 2);
    EXPECT_EQ(extension.parameterCapture.lastSendIndex, 0);
}
