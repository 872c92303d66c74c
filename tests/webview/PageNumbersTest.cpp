// Numbers from the page: every page event that takes numbers refuses one
// that is not finite (text the framework reads as NaN or an infinity, or a
// JSON number beyond the double range) as it refuses a malformed payload:
// nothing is stored, and the console names the event. Each row also sends
// the same payload with a finite number, which must change what the event
// changes, so that the row shows its event reads that number.

#include "support/PageEventProject.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "foundation/state/SafeJson.h"
#include "support/RecordingLauncher.h"
#include "support/StateTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using test_support::object;

class PageNumbers : public PageEventProject
{
protected:
    PageNumbers()
    {
        addSynthAndBus();
        addHostAndSlot();
        extension.launcher = std::make_unique<RecordingLauncher>();
        addKnob("knob-1", 0, 1);
        auto link = addNode(macro, "Param1", "control-1");
        link.setProperty(IDs::ModDepth, 0.5, nullptr);
        macro.setProperty(IDs::X, 0, nullptr);
        addNode("LFO1", "lfo-1", "LFO");
        addNode("LFO2", "lfo-2", "ENV");
        addNode(page.root.getChildWithName(IDs::Comments), "Comment", "comment-1");
        send("COPY_NODES", object({{"nodeIds", juce::Array<juce::var>{"macro-1"}}}));
        presets().deleteRecursively();
        undoManager.clearUndoHistory();
    }

    juce::File presets() const { return extension.presetsFolder.getChildFile("LFO"); }

    // A preset in slot 5 whose rate differs from every node's.
    void putPresetInSlotFive()
    {
        ASSERT_TRUE(
            lfo_presets::writePreset(lfo_presets::slotFile(extension.presetsFolder, false, 5),
                                     state_trees::element(IDs::Props, {{IDs::freeRate, 0.875}})));
    }

    // What an event may change: the state tree, the undo history, the preset
    // files, the instance's learn and self-test state.
    std::string snapshot() const
    {
        std::string files;
        for (const auto& file : presets().findChildFiles(juce::File::findFiles, false))
            files += file.getFileName().toStdString() + ":" +
                     file.loadFileAsString().toStdString() + ";";
        return page.root.toXmlString().toStdString() + "|" +
               std::to_string(undoManager.getNumActionsInCurrentTransaction()) +
               (undoManager.canUndo() ? "+undo|" : "|") + files + "|" +
               extension.envCcLearnNodeId.toStdString() + ":" +
               std::to_string(extension.envCcLearnStage) + "|" +
               (extension.testRunner != nullptr ? "tests" : "");
    }
};

struct Row
{
    const char* event;
    // The payload as JSON text, the number under test written as %N%.
    const char* payload;
    // A finite number the event takes, as JSON text.
    const char* finite;
    // Narrowed to single precision by the handler: 1e300 is not finite there.
    bool single = false;
};
} // namespace

TEST_F(PageNumbers, EveryEventThatTakesNumbersRefusesOneThatIsNotFinite)
{
    const Row rows[] = {
        {"REACT_PARAM_CHANGED", R"({"parentId": "knob-1", "nodeType": "knob", "val": %N%})",
         "0.25"},
        {"CONTROL_RANGE_CHANGED", R"({"id": "control-1", "rangeMin": %N%, "rangeMax": 1})", "0.25",
         true},
        {"CONTROL_RANGE_CHANGED", R"({"id": "control-1", "rangeMin": 0, "rangeMax": %N%})", "0.5",
         true},
        {"CONTROL_SKEW_CHANGED", R"({"id": "control-1", "skew": %N%})", "0.3"},
        {"CONTROL_MOD_DEPTH_CHANGED", R"({"id": "control-1", "modDepth": %N%})", "0.7"},
        {"NODE_SETTING_CHANGED", R"({"id": "knob-1", "key": "decimals", "value": %N%})", "2"},
        {"NODE_SETTING_CHANGED", R"({"id": "macro-1", "key": "Value", "value": %N%})", "0.9"},
        {"MACRO_COLOR_CHANGED", R"({"idx": %N%, "color": "ff0000"})", "0"},
        {"VIEWPORT_CHANGED", R"({"zoom": %N%, "x": 1, "y": 2})", "1.5"},
        {"VIEWPORT_CHANGED", R"({"zoom": 1, "x": %N%, "y": 2})", "30"},
        {"SLOT_SELECTED", R"({"slotId": "SLOT", "viewport": {"zoom": %N%, "x": 0, "y": 0}})", "2",
         true},
        {"LFO_SHAPE_UPDATE",
         R"({"nodeId": "lfo-1", "anchors": [{"x": 0, "y": %N%, "tension": 0},
                                            {"x": 1, "y": 1, "tension": 0}]})",
         "0.5", true},
        {"SAVE_MORPH_SNAPSHOTS",
         R"({"nodeId": "lfo-1", "snapshots": [[{"x": 0, "y": 0, "tension": 0}],
                                               [{"x": 0, "y": 1, "tension": %N%}]]})",
         "0.5", true},
        {"LFO_PROP_CHANGED", R"({"nodeId": "lfo-1", "prop": "freeRate", "val": %N%})", "0.4", true},
        {"LFO_PROP_CHANGED", R"({"nodeId": "lfo-2", "prop": "envAttack", "val": %N%})", "0.2",
         true},
        {"LFO_PROP_CHANGED", R"({"nodeId": "lfo-1", "prop": "triggerMidiNoteLow", "val": %N%})",
         "40"},
        {"ENV_CC_LEARN", R"({"nodeId": "lfo-2", "paramIdx": %N%})", "3"},
        {"NODE_POSITION_CHANGED",
         R"({"leaderId": "macro-1", "nodes": ["macro-1"], "leaderX": %N%, "leaderY": 0,
             "gridDeltaX": 0, "gridDeltaY": 0})",
         "400"},
        {"NODE_PARENT_CHANGED_BATCH",
         R"({"nodes": [{"nodeId": "macro-1", "parentComment": "comment-1", "x": %N%, "y": 0}]})",
         "40"},
        {"COMMENT_RESIZED", R"({"id": "comment-1", "x": %N%, "y": 0, "width": 400, "height": 300})",
         "200"},
        {"REQUEST_ADD_COMMENT", R"({"position": {"x": %N%, "y": 0}, "width": 100, "height": 100})",
         "0"},
        {"ALIGN_NODES",
         R"({"direction": "left", "nodes": [
               {"id": "macro-1", "type": "macro", "x": %N%, "y": 0, "width": 200, "height": 200},
               {"id": "lfo-1", "type": "lfo", "x": 800, "y": 800, "width": 200, "height": 200}]})",
         "0"},
        {"ADD_MACRO_AND_CONNECT", R"({"x": %N%, "y": 0, "targetId": "knob-1"})", "0"},
        {"ADD_LFO_AND_CONNECT", R"({"x": %N%, "y": 0, "targetId": "knob-1"})", "0"},
        {"ADD_LAST_TOUCHED_AND_CONNECT", R"({"x": %N%, "y": 0, "sourceId": "macro-1"})", "0"},
        {"ADD_LAST_TOUCHED_AND_CONNECT_CONTROL", R"({"x": %N%, "y": 0, "controlId": "control-1"})",
         "0"},
        {"requestAddComponent", R"({"type": "macro", "x": %N%, "y": 0})", "0"},
        {"componentAdded", R"({"nodeId": "macro-1", "x": %N%, "y": 0})", "600"},
        {"PASTE_NODES", R"({"dropX": %N%, "dropY": 0})", "0"},
        {"SAVE_LFO_PRESET", R"({"nodeId": "lfo-1", "isEnv": false, "slotIndex": %N%})", "2"},
        {"LFO_PRESET_CHANGED", R"({"nodeId": "lfo-1", "isEnv": false, "slotIndex": %N%})", "5"},
        {"DELETE_LFO_PRESET", R"({"isEnv": false, "slotIndex": %N%})", "5"},
        {"RUN_JSFX_TESTS", R"({"ticksBetween": %N%, "selectedTests": [], "liveUI": false})", "2"},
    };
    // Also text whose exponent the framework would overflow reading it.
    const char* const notFinite[] = {
        R"("nan")", R"("NaN")", R"("inf")",          R"("-Infinity")",
        "1e999",    "-1e999",   R"("2e4294967296")", R"("1e-99999999999")"};
    const char* const beyondSingle[] = {"1e300", R"("-1e300")"};

    const auto sendWith = [&](const Row& row, const char* number)
    {
        const auto text = juce::String(row.payload)
                              .replace("SLOT", slot[IDs::id].toString())
                              .replace("%N%", number);
        const auto payload = safe_json::parseValue(text);
        ASSERT_TRUE(payload.isObject()) << text;
        send(row.event, payload);
    };
    const auto refuses = [&](const Row& row, const char* number)
    {
        SCOPED_TRACE(number);
        const auto before = snapshot();
        const auto consoleBefore = sim.console();
        sendWith(row, number);
        EXPECT_EQ(snapshot(), before) << "nothing is stored";
        const auto line = sim.console().substr(consoleBefore.size());
        EXPECT_EQ(line.rfind("[Quorvel] Page event " + std::string(row.event) + " refused: ", 0),
                  0u)
            << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    };

    int touches = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.event) + " " + row.payload);
        putPresetInSlotFive();
        // Each row touches another of the filter's parameters, so that the
        // knob rows make a knob each.
        touchFilterCutoff();
        extension.parameterCapture.touchedParam = 1 + touches++ % 3;
        for (const auto* number : notFinite)
            refuses(row, number);
        if (row.single)
            for (const auto* number : beyondSingle)
                refuses(row, number);

        const auto before = snapshot();
        const auto consoleBefore = sim.console();
        sendWith(row, row.finite);
        EXPECT_NE(snapshot(), before) << "a finite number is taken";
        EXPECT_EQ(sim.console().find("refused", consoleBefore.size()), std::string::npos);
    }
}

// Text stays text: a setting that is not kept as a number takes "inf" and
// "nan" as they are, and so does a label.
TEST_F(PageNumbers, TextThatReadsAsNoFiniteNumberIsStillText)
{
    send("NODE_SETTING_CHANGED", object({{"id", "knob-1"}, {"key", "Text"}, {"value", "Info"}}));
    send("MACRO_LABEL_CHANGED", object({{"id", "macro-1"}, {"label", "nan"}}));
    send("LFO_PROP_CHANGED", object({{"nodeId", "lfo-1"}, {"prop", "rate"}, {"val", "inf"}}));

    EXPECT_EQ(page.root.getChildWithName(IDs::Params).getChild(0)[IDs::Text].toString(), "Info");
    EXPECT_EQ(macro[IDs::Text].toString(), "nan");
    const auto props =
        extension.macrosTree.getChildWithProperty(IDs::id, "lfo-1").getChildWithName(IDs::Props);
    EXPECT_EQ(props[IDs::rate].toString(), "inf");
    EXPECT_EQ(sim.console().find("refused"), std::string::npos);
}

// A setting kept as text that is read as a number later takes text with an
// exponent the framework would overflow as the number it reads as: "inf"
// beyond the double range (as "inf" itself is taken), zero below it.
TEST_F(PageNumbers, NumberTextWithALongExponentIsKeptAsTheNumberItReadsAs)
{
    const auto props =
        extension.macrosTree.getChildWithProperty(IDs::id, "lfo-1").getChildWithName(IDs::Props);
    const std::pair<const char*, const char*> cases[] = {
        {"2e4294967296", "inf"}, {"1e-99999999999", "0e+00"}, {"0.5", "0.5"}};
    for (const auto& [sent, kept] : cases)
    {
        send("LFO_PROP_CHANGED", object({{"nodeId", "lfo-1"}, {"prop", "gridX"}, {"val", sent}}));
        EXPECT_EQ(props[IDs::gridX].toString(), kept) << sent;
    }
    EXPECT_EQ(sim.console().find("refused"), std::string::npos);
}
