// The carrier scripts as REAPER loads them: written to the current project's
// carrier folder and added by their FX name, each template becomes an effect
// whose parameters are its sliders (parameter index = slider number - 1).

#include "support/SimulatedProject.h"
#include "support/StateTrees.h"

#include "modulation/carriers/CarrierSliders.h"
#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/carriers/JsfxCarrierWriter.h"
#include "modulation/carriers/JsfxProjectFolder.h"
#include "foundation/shared/Identifiers.h"

#include <string>
#include <vector>

namespace
{

// Expected layout of one slider. The helpers below and the brace lists in templateCases fill it by
// position, so the member order name, min, max, default has to stay as it is.
struct Slider
{
    std::string name;
    double min, max, defaultValue;
};

// Range -1 to 128, starting at the lower limit -1 rather than at 0.
Slider cc(const std::string& name)
{
    return {name, -1, 128, -1};
}
Slider unit(const std::string& name, double defaultValue = 0)
{
    return {name, 0, 1, defaultValue};
}

// One carrier node together with what REAPER should show once its script is loaded. The
// description is the expected FX name, and sliders are in parameter order, so sliders[0] describes
// parameter 0.
struct TemplateCase
{
    const char* what;
    juce::ValueTree node;
    std::string description;
    std::vector<Slider> sliders;
};

// Sets the two properties shared by the three test nodes. The id later goes into carrierFxName to
// address the script, and Text comes back as the last word of the expected FX name, as in "JS:
// Quorvel Cutoff".
juce::ValueTree carrierNode(const juce::String& type, const juce::String& id,
                            const juce::String& text)
{
    juce::ValueTree node(type);
    node.setProperty(IDs::id, id, nullptr);
    node.setProperty(IDs::Text, text, nullptr);
    return node;
}

std::vector<TemplateCase> templateCases()
{
    auto macro = carrierNode("Macro1", "macro-0a1b", "Cutoff");
    macro.setProperty(IDs::Value, 0.25, nullptr);

    auto lfo = carrierNode("LFO1", "lfo-77", "Wobble");
    lfo.appendChild(
        state_trees::modulatorProps(false, {{IDs::freeRate, 0.3}, {IDs::morphValue, 0.6}}),
        nullptr);

    // This node has an LFO type name too; what makes it the envelope case is the true passed to
    // modulatorProps. With no overrides given, Free Rate is expected at 0.5.
    auto envelope = carrierNode("LFO2", "lfo-env_1", "Swell");
    envelope.appendChild(state_trees::modulatorProps(true, {}), nullptr);

    std::vector<Slider> envSliders{unit("Free Rate", 0.5),     cc("MIDI CC"),
                                   {"MIDI Channel", 0, 16, 0}, unit("MIDI Input"),
                                   {"Note Low", 0, 127, 0},    {"Note High", 0, 127, 127},
                                   unit("Note Gate")};
    // Each stage adds its CC and MIDI In sliders side by side after the seven common ones, so
    // stage n sits at parameters 7 + 2n and 8 + 2n. Release, n = 5, gets 17 and 18.
    for (const char* stage : {"Delay", "Attack", "Hold", "Decay", "Sustain", "Release"})
    {
        envSliders.push_back(cc(std::string(stage) + " CC"));
        envSliders.push_back(unit(std::string(stage) + " MIDI In"));
    }
    const double stageDefaults[] = {0, 0.15, 0.15, 0.25, 0.6, 0.45};
    int k = 0;
    // The plain stage values follow as one block at parameters 19 to 24. k steps through
    // stageDefaults alongside the names, so both lists need the same order: Attack gets 0.15,
    // Release 0.45.
    for (const char* stage : {"Delay", "Attack", "Hold", "Decay", "Sustain", "Release"})
        envSliders.push_back(unit(stage, stageDefaults[k++]));

    return {
        {"macro",
         macro,
         "JS: Quorvel Cutoff",
         {unit("Value", 0.25), cc("MIDI CC"), {"MIDI Channel", 0, 16, 0}, unit("MIDI Input")}},
        {"LFO",
         lfo,
         "JS: Quorvel Wobble",
         {unit("Free Rate", 0.3),
          cc("MIDI CC"),
          {"MIDI Channel", 0, 16, 0},
          unit("MIDI Input"),
          cc("Morph CC"),
          unit("Morph MIDI In"),
          unit("Morph", 0.6),
          {"Note Low", 0, 127, 0},
          {"Note High", 0, 127, 127},
          unit("Note Gate")}},
        {"envelope", envelope, "JS: Quorvel Swell", envSliders},
    };
}

class CarrierTemplates : public SimulatedProject
{
protected:
    std::string fxName(int fx)
    {
        // Zero-filled, so a call that writes nothing yields an empty name and a failed comparison
        // instead of stray characters.
        char buffer[256] = {};
        ReaperApi::TrackFX_GetFXName(track, fx, buffer, sizeof(buffer));
        return buffer;
    }
    std::string paramName(int fx, int param)
    {
        char buffer[256] = {};
        ReaperApi::TrackFX_GetParamName(track, fx, param, buffer, sizeof(buffer));
        return buffer;
    }

    // Initialised after the base class is constructed, which is why sim can already be used here.
    MediaTrack* track = sim.addTrack("Slot1");
};
} // namespace

TEST_F(CarrierTemplates, EachTemplateLoadsWithItsSliderLayout)
{
    sim.setProjectPath(sim.currentProject(), resource.path() + "/Songs/Live Set.RPP");
    const auto folder = jsfxProjectFolder();
    // Fatal on mismatch, since the scripts written below must land inside the simulated resource
    // folder for the FX lookup to make sense.
    ASSERT_EQ(folder.getParentDirectory(),
              juce::File(resource.path()).getChildFile("Effects/Quorvel"));

    for (const auto& c : templateCases())
    {
        SCOPED_TRACE(c.what);
        const auto id = c.node.getProperty(IDs::id).toString();
        ASSERT_TRUE(writeCarrierScriptIfMissing(folder, c.node).existsAsFile());
        // The final 1 adds the effect only if the track doesn't have it yet; the returned index is
        // negative on failure, which would make the queries below meaningless.
        const int fx =
            ReaperApi::TrackFX_AddByName(track, carrierFxName(folder, id).toRawUTF8(), false, 1);
        ASSERT_GE(fx, 0);

        EXPECT_EQ(fxName(fx), c.description);
        // The effect is expected to report three parameters beyond its sliders: 4 sliders give 7
        // for the macro, 10 give 13 for the LFO and 25 give 28 for the envelope.
        ASSERT_EQ(ReaperApi::TrackFX_GetNumParams(track, fx), (int)c.sliders.size() + 3);
        for (std::size_t s = 0; s < c.sliders.size(); ++s)
        {
            const auto& expected = c.sliders[s];
            const int param = (int)s; // slider number - 1
            SCOPED_TRACE(expected.name);
            double min = 0, max = 0;
            const double value = ReaperApi::TrackFX_GetParam(track, fx, param, &min, &max);
            EXPECT_EQ(paramName(fx, param), expected.name);
            EXPECT_EQ(min, expected.min);
            EXPECT_EQ(max, expected.max);
            // The limits must match exactly, while the default may differ by a tiny rounding
            // error.
            EXPECT_NEAR(value, expected.defaultValue, 1e-9);
        }
    }
}

// Ties the CarrierParam constants to slider names, so moving a slider in a template without
// updating its constant fails here. One constant can serve several carriers: CarrierParam::value
// is "Value" on the macro but "Free Rate" on the LFO.
TEST_F(CarrierTemplates, TheIndicesOtherCodeUsesNameTheirSliders)
{
    const auto folder = jsfxProjectFolder();
    const auto cases = templateCases();
    int fxOf[3];
    for (int i = 0; i < 3; ++i)
    {
        writeCarrierScriptIfMissing(folder, cases[(size_t)i].node);
        const auto id = cases[(size_t)i].node.getProperty(IDs::id).toString();
        fxOf[i] =
            ReaperApi::TrackFX_AddByName(track, carrierFxName(folder, id).toRawUTF8(), false, 1);
    }
    const int macro = fxOf[0], lfo = fxOf[1], env = fxOf[2];
    EXPECT_EQ(paramName(macro, CarrierParam::value), "Value");
    EXPECT_EQ(paramName(lfo, CarrierParam::value), "Free Rate");
    EXPECT_EQ(paramName(macro, CarrierParam::midiCc), "MIDI CC");
    EXPECT_EQ(paramName(macro, CarrierParam::midiChannel), "MIDI Channel");
    EXPECT_EQ(paramName(macro, CarrierParam::midiInput), "MIDI Input");
    EXPECT_EQ(paramName(lfo, CarrierParam::morphCc), "Morph CC");
    EXPECT_EQ(paramName(lfo, CarrierParam::morphMidiIn), "Morph MIDI In");
    EXPECT_EQ(paramName(lfo, CarrierParam::morph), "Morph");
    EXPECT_EQ(paramName(lfo, CarrierParam::lfoNoteLow), "Note Low");
    EXPECT_EQ(paramName(lfo, CarrierParam::lfoNoteHigh), "Note High");
    EXPECT_EQ(paramName(lfo, CarrierParam::lfoNoteGate), "Note Gate");
    EXPECT_EQ(paramName(env, CarrierParam::envNoteLow), "Note Low");
    EXPECT_EQ(paramName(env, CarrierParam::envNoteHigh), "Note High");
    EXPECT_EQ(paramName(env, CarrierParam::envNoteGate), "Note Gate");
    // CC and MIDI In alternate, so a stage is reached in steps of 2, and Release is 5 stages after
    // Delay. The plain values below are contiguous and need a step of 1.
    EXPECT_EQ(paramName(env, CarrierParam::envFirstStageCc + 2 * 5), "Release CC");
    EXPECT_EQ(paramName(env, CarrierParam::envFirstStageMidiIn + 2 * 5), "Release MIDI In");
    EXPECT_EQ(paramName(env, CarrierParam::envFirstStageValue), "Delay");
    EXPECT_EQ(paramName(env, CarrierParam::envFirstStageValue + 5), "Release");
}

TEST_F(CarrierTemplates, ProjectFolderComesFromReapersResourceAndProjectPath)
{
    const std::string songPath = "C:\\Users\\me\\Songs\\Live Set.RPP";
    sim.setProjectPath(sim.currentProject(), songPath);
    // The folder found through the API must equal the one computed directly from the same resource
    // path and project path.
    EXPECT_EQ(jsfxProjectFolder(), jsfxProjectFolderFor(resource.path(), songPath));
    EXPECT_TRUE(jsfxProjectFolder().getFileName().startsWith("Live Set_"));

    sim.setProjectPath(sim.currentProject(), "");
    EXPECT_EQ(jsfxProjectFolder().getFileName(), "Untitled_0");

    // With the resource path function gone there is no base folder, and the result is an empty
    // File rather than a relative path.
    unbind(reaper_api::index::GetResourcePath);
    EXPECT_EQ(jsfxProjectFolder(), juce::File());
}

TEST_F(CarrierTemplates, NoProjectFolderWithoutEnumProjects)
{
    unbind(reaper_api::index::EnumProjects);
    EXPECT_EQ(jsfxProjectFolder(), juce::File());
}
