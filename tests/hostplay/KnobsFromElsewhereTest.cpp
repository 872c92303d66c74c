// A saved state loaded into the demo project that another project saved: a
// knob whose stored identity names nothing here keeps its indices only
// where the effect there has the name the knob stored (a track's volume,
// pan or send, where the track is). Any other knob goes, with its links,
// said in one console line, and nothing is written to what stands at its
// indices, also as the macro that drove it moves. The demo's own state and
// a template of it (every identity new, the layout the same) keep every
// knob and say nothing.

#include "PlayInHostFixture.h"

#include <set>

namespace host_play
{
namespace
{
juce::String freshGuid()
{
    return juce::Uuid().toString().toUpperCase();
}

// A knob's identity as another project stored it, at the track index given.
void storedElsewhere(juce::XmlElement& knob, std::optional<int> track = {})
{
    knob.setAttribute("TrackGUID", freshGuid());
    if (knob.hasAttribute("FXGUID"))
        knob.setAttribute("FXGUID", freshGuid());
    if (track)
        knob.setAttribute("Track", *track);
}

class KnobsFromElsewhere : public PlayInHost
{
protected:
    // The demo's state with its knobs ("Params") edited; with
    // `slotTrackElsewhere` its slot names a track that is not here, which
    // the instance makes anew above the others.
    juce::String demoStateWith(const std::function<void(juce::XmlElement& params)>& edit,
                               bool slotTrackElsewhere = false)
    {
        auto state = juce::parseXML(host->stateXml());
        auto* slots = state != nullptr ? state->getChildByName("Slots") : nullptr;
        if (state == nullptr || state->getChildByName("Params") == nullptr || slots == nullptr ||
            slots->getFirstChildElement() == nullptr)
        {
            ADD_FAILURE() << "no saved state";
            return {};
        }
        edit(*state->getChildByName("Params"));
        if (slotTrackElsewhere)
            slots->getFirstChildElement()->setAttribute("TrackGUID", freshGuid());
        return state->toString();
    }

    // The knobs the instance holds, as "text on name".
    std::set<std::string> knobs()
    {
        std::set<std::string> found;
        auto state = juce::parseXML(host->stateXml());
        if (state != nullptr)
            if (auto* params = state->getChildByName("Params"))
                for (auto* knob : params->getChildIterator())
                    found.insert((knob->getStringAttribute("Text") + " on " +
                                  knob->getStringAttribute("Name"))
                                     .toStdString());
        return found;
    }

    static juce::XmlElement* knobOf(juce::XmlElement& params, const juce::String& text)
    {
        for (auto* knob : params.getChildIterator())
            if (knob->getStringAttribute("Text") == text)
                return knob;
        return nullptr;
    }

    static constexpr const char* leftOut = "Left out ";
    const std::set<std::string> demoKnobs{"Cutoff on VST3: SimFilter (Simulated Audio)",
                                          "Pan on VST3: SimGain (Simulated Audio)",
                                          "Depth (%) on JS: Demo Tremolo"};
};
} // namespace

TEST_F(KnobsFromElsewhere, TheDemosOwnStateAndATemplateOfItKeepEveryKnobSayingNothing)
{
    const auto cutoffAtStart = knobNamed("Cutoff");
    ASSERT_NE(cutoffAtStart, nullptr);
    const auto padGuid = cutoffAtStart->getStringAttribute("TrackGUID");
    const struct
    {
        const char* what;
        bool template_;
        bool slotTrackElsewhere;
    } cases[] = {
        {"its own state", false, false},
        {"a template: every identity new", true, false},
        {"a template whose slot track is made anew above the others", true, true},
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto state = demoStateWith(
            [&c](juce::XmlElement& params)
            {
                if (c.template_)
                    for (auto* knob : params.getChildIterator())
                        storedElsewhere(*knob);
            },
            c.slotTrackElsewhere);
        const auto since = host->process.lineCount();
        ASSERT_NO_FATAL_FAILURE(loadState("kept" + std::to_string(++round), state));
        EXPECT_EQ(knobs(), demoKnobs);
        EXPECT_TRUE(consoleSince(since, leftOut).empty());
        const auto cutoff = knobNamed("Cutoff");
        ASSERT_NE(cutoff, nullptr);
        EXPECT_EQ(cutoff->getStringAttribute("TrackGUID"), padGuid) << "the pad's identity kept";
    }
}

// The demo's group as it was pasted into a project without Bass and Tone:
// its pad and drum tracks were copied to the end, indices 4 and 5, where
// the demo holds Bass's tremolo and Tone's SimTone. The tremolo knob, at
// Bass's index with its name, is taken there.
TEST_F(KnobsFromElsewhere, APastedGroupsStateDrivesNothingItDoesNotName)
{
    const auto state = demoStateWith(
        [](juce::XmlElement& params)
        {
            storedElsewhere(*knobOf(params, "Cutoff"), 4);
            storedElsewhere(*knobOf(params, "Pan"), 5);
            storedElsewhere(*knobOf(params, "Depth (%)"));
        });
    ASSERT_TRUE(state.isNotEmpty());
    // The Cutoff knob's parameter index leads to the tremolo's rate, the Pan
    // knob's to SimTone's centre (which the demo's LFO would sweep).
    const double rate = parameter("Bass", 0, 0);
    const double centre = parameter("Tone", 0, 1);

    const auto since = host->process.lineCount();
    ASSERT_NO_FATAL_FAILURE(loadState("pasted", state));
    EXPECT_EQ(knobs(), std::set<std::string>{"Depth (%) on JS: Demo Tremolo"});
    const auto lines = consoleSince(since, leftOut);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Quorvel] Left out 2 knobs whose track or effect is not in this "
                        "project, as something else stands where it was: \"Cutoff\" on \"VST3: "
                        "SimFilter (Simulated Audio)\" at track index 4, \"Pan\" on \"VST3: "
                        "SimGain (Simulated Audio)\" at track index 5");

    // The macro's link toward the Cutoff knob is left unassigned.
    const auto macro = firstMacro();
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->getChildByName("Param1"), nullptr);
    EXPECT_NE(macro->getChildByName("UnAssigned"), nullptr);

    send("KNOB_VALUE_TEXT_INPUT", object({{"parentId", macro->getStringAttribute("id")},
                                          {"nodeType", "macro"},
                                          {"rawText", "0.1"}}));
    run(10);
    EXPECT_EQ(parameter("Bass", 0, 0), rate) << "the tremolo's rate";
    EXPECT_EQ(parameter("Tone", 0, 1), centre) << "SimTone's centre";
}

// Track-level knobs keep their indices where the track is, the master
// track's among them; a knob on an effect of the master track needs its
// name there too (the demo's master track holds no effect).
TEST_F(KnobsFromElsewhere, TrackLevelKnobsKeepTheirIndicesWhereTheTrackIs)
{
    const auto state = demoStateWith(
        [](juce::XmlElement& params)
        {
            const auto add = [&params](int number, int track, int fx, int param, const char* text,
                                       const char* name)
            {
                auto* knob = params.createNewChildElement("Param" + juce::String(number));
                knob->setAttribute("id", "knob-" + juce::Uuid().toString());
                knob->setAttribute("Text", text);
                knob->setAttribute("Name", name);
                knob->setAttribute("Track", track);
                knob->setAttribute("FX", fx);
                knob->setAttribute("Param", param);
                knob->setAttribute("BaseValue", 0.5);
                knob->setAttribute("TrackGUID", freshGuid());
                if (fx >= 0)
                    knob->setAttribute("FXGUID", freshGuid());
            };
            add(4, -1, -1, 2, "Vol", "Vol 0");
            add(5, 3, -1, 3, "Pan", "Pan 4");
            add(6, 9, -1, 3, "Pan", "Pan 10");
            add(7, -1, 0, 0, "Gain", "VST3: SimGain (Simulated Audio)");
        });
    ASSERT_TRUE(state.isNotEmpty());
    const auto since = host->process.lineCount();
    ASSERT_NO_FATAL_FAILURE(loadState("track-level", state));
    auto expected = demoKnobs;
    expected.insert({"Vol on Vol 0", "Pan on Pan 4"});
    EXPECT_EQ(knobs(), expected);
    const auto lines = consoleSince(since, leftOut);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Quorvel] Left out 2 knobs whose track or effect is not in this "
                        "project, as something else stands where it was: \"Gain\" on \"VST3: "
                        "SimGain (Simulated Audio)\" at track index -1; as the track is not in "
                        "this project: \"Pan\" on \"Pan 10\" at track index 9");
}
} // namespace host_play
