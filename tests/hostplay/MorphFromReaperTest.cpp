// An LFO's morph moved in REAPER, on its carrier's Morph slider (a user's
// edit, a lane, a control surface) or by the controller learned onto it,
// reaches the tree, the running LFO and the slider, and a reopen plays it;
// either move is kept across an undo and a redo as REAPER's edit.

#include "PlayInHostFixture.h"

#include "modulation/carriers/CarrierSliders.h"

namespace host_play
{
namespace
{
// The demo LFO drives the drums' pan (panDepth 0.4) through a curve that is
// the blend of two flat snapshots, at 0 and at 1: the pan stands at its
// base plus 0.4 times the morph.
constexpr double panDepth = 0.4;

juce::var flatCurve(double y)
{
    return juce::Array<juce::var>{object({{"x", 0.0}, {"y", y}, {"tension", 0.5}}),
                                  object({{"x", 1.0}, {"y", y}, {"tension", 0.5}})};
}

class MorphFromReaper : public PlayInHost
{
protected:
    void SetUp() override
    {
        PlayInHost::SetUp();
        lfo = host->lfoId();
        ASSERT_TRUE(lfo.isNotEmpty());
        fx = carrierFx("LFO 1");
        ASSERT_GE(fx, 0);
        send("SAVE_MORPH_SNAPSHOTS",
             object({{"nodeId", lfo},
                     {"snapshots", juce::Array<juce::var>{flatCurve(0.0), flatCurve(1.0)}}}));
        send("LFO_PROP_CHANGED",
             object({{"nodeId", lfo}, {"prop", "showAnchors"}, {"val", false}}));
        run(5);
        panAtHalf = pan() - panDepth * (morphInTree() - 0.5);
    }

    double pan() { return parameter("Drums", 0, 1); }
    double slider(int param) { return parameter("Slot1", fx, param); }
    void setSlider(int param, double value)
    {
        host->command("set Slot1 " + std::to_string(fx) + " " + std::to_string(param) + " " +
                          std::to_string(value),
                      "param ");
    }
    double morphInTree()
    {
        const auto node = macrosNode([this](const juce::XmlElement& n)
                                     { return n.getStringAttribute("id") == lfo; });
        const auto* props = node != nullptr ? node->getChildByName("Props") : nullptr;
        return props != nullptr ? props->getDoubleAttribute("morphValue", -1.0) : -1.0;
    }

    // The morph in the tree, on the Morph slider and in what plays.
    void expectMorph(double morph, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_NEAR(morphInTree(), morph, 1e-6);
        EXPECT_NEAR(slider(CarrierParam::morph), morph, 1e-6);
        EXPECT_NEAR(pan(), panAtHalf + panDepth * (morph - 0.5), 1e-3);
    }

    // A drag of the morph in the page: a step of the user's.
    void dragMorph(double value)
    {
        const auto touch = object({{"nodeType", "lfo"}, {"parentId", lfo}});
        send("PARAM_EDIT_STARTED", touch);
        send("LFO_PROP_CHANGED", object({{"nodeId", lfo}, {"prop", "morphValue"}, {"val", value}}));
        send("PARAM_EDIT_ENDED", touch);
        run(3);
    }

    // The drag undone gives back the morph before it; redone, the move
    // REAPER made after it, which a reopen plays.
    void expectKeptOverTheDrag(double beforeDrag, double moved, const std::string& saveAs)
    {
        send("REQUEST_UNDO");
        run(5);
        expectMorph(beforeDrag, "the drag undone");
        send("REQUEST_REDO");
        run(5);
        expectMorph(moved, "the drag redone: REAPER's move over it");
        ASSERT_NO_FATAL_FAILURE(reopen(saveAs));
        expectMorph(moved, "reopened");
    }

    juce::String lfo;
    int fx = -1;
    double panAtHalf = 0.0;
};
} // namespace

TEST_F(MorphFromReaper, AMoveOnTheMorphSliderIsTheLfosAndKeptAcrossUndoAndRedo)
{
    expectMorph(0.5, "as saved");
    // A step of the user's (the morph dragged in the page), then REAPER's
    // move at its place.
    dragMorph(0.25);
    setSlider(CarrierParam::morph, 0.9);
    run(5);
    expectMorph(0.9, "moved in REAPER");
    ASSERT_NO_FATAL_FAILURE(expectKeptOverTheDrag(0.5, 0.9, "morph"));
}

// The controller's move is kept across an undo and a redo of a drag it
// followed, as the slider's is.
TEST_F(MorphFromReaper, TheLearnedControllersMoveIsTheLfos)
{
    // A controller learned onto the morph: the carrier holds its number and
    // copies its value into the morph's input slider.
    setSlider(CarrierParam::morphCc, 21.0 / 128.0);
    run(3);
    setSlider(CarrierParam::morphMidiIn, 0.8);
    run(5);
    expectMorph(0.8, "moved by the controller");

    dragMorph(0.3);
    setSlider(CarrierParam::morphMidiIn, 0.1);
    run(5);
    expectMorph(0.1, "moved by the controller after the drag");
    ASSERT_NO_FATAL_FAILURE(expectKeptOverTheDrag(0.8, 0.1, "morph-controller"));
}
} // namespace host_play
