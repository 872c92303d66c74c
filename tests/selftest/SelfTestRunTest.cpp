// The self tests as the page starts them, stepped by the instance's timer in
// a simulated project with the host track and one slot track: the console
// transcript, the tick spacing, replacement of a running run, and a user's
// project left as it was.

#include "PageEventProject.h"

#include "extension/slots/SlotTree.h"
#include "modulation/realtime/AudioBlockEvaluation.h"
#include "plugin/host/GuidText.h"
#include "plugin/shared/Identifiers.h"
#include "selftest/JSFXSafetyTestRunner.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
uint32_t frozenClock()
{
    return 0;
}

// Node ids are random, and the tick guard checks the watched macros in the
// order of their ids. So: ids become "<kind>-#<n>" in order of their first
// appearance outside the tick guard's lines ("<kind>-?" for those that only
// the guard prints, in the 12-character form it uses), and each run of
// guard lines is sorted.
std::string withStableIds(const std::string& text)
{
    static const std::regex anyId(
        "(macro|lfo|knob|control)-[0-9a-f]{32}|(macro|lfo)-[0-9a-f]{6}(?= unchanged)");
    const auto lines = juce::StringArray::fromLines(juce::String(text));

    std::map<std::string, std::string> names; // by the id's first 12 characters
    std::map<std::string, int> perKind;
    for (const auto& line : lines)
    {
        if (line.contains("[L255]"))
            continue;
        const auto s = line.toStdString();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), anyId);
             it != std::sregex_iterator(); ++it)
            if (auto& name = names[it->str().substr(0, 12)]; name.empty())
                name = (*it)[1].str() + "-#" + std::to_string(++perKind[(*it)[1].str()]);
    }

    std::vector<std::string> out;
    for (const auto& line : lines)
    {
        const auto s = line.toStdString();
        std::string renamed;
        size_t last = 0;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), anyId);
             it != std::sregex_iterator(); ++it)
        {
            const auto kind = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            const auto known = names.find(it->str().substr(0, 12));
            renamed += s.substr(last, static_cast<size_t>(it->position()) - last) +
                       (known != names.end() ? known->second : kind + "-?");
            last = static_cast<size_t>(it->position() + it->length());
        }
        out.push_back(renamed + s.substr(last));
    }
    for (size_t i = 0; i < out.size();)
    {
        size_t end = i;
        while (end < out.size() && out[end].find("[L255]") != std::string::npos)
            ++end;
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(i),
                  out.begin() + static_cast<std::ptrdiff_t>(end));
        i = end > i ? end : i + 1;
    }
    std::string joined;
    for (const auto& line : out)
        joined += line + "\n";
    return joined;
}

std::string readGolden(const std::string& name)
{
    std::ifstream in(std::string(SELFTEST_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

juce::var runPayload(const juce::var& tests, const juce::var& ticks = {}, bool liveUI = false)
{
    auto payload = test_support::object({{"selectedTests", tests}, {"liveUI", liveUI}});
    if (!ticks.isVoid())
        payload.getDynamicObject()->setProperty("ticksBetween", ticks);
    return payload;
}

juce::var ids(std::initializer_list<int> list)
{
    juce::Array<juce::var> out;
    for (int id : list)
        out.add(id);
    return out;
}
} // namespace

class SelfTestRun : public PageEventProject
{
protected:
    SelfTestRun()
    {
        extension.millisecondClock = frozenClock;
        extension.paramLinkManager.setTree(extension.rootTree);
        extension.timerTick();
        consoleStart = sim.console().size();
    }

    // One turn of REAPER's timer, and an audio block after it, which writes
    // the modulated targets.
    void hostTick()
    {
        extension.timerTick();
        extension.modulationEngine.sampleRate = 48000.0;
        evaluateAudioBlock(extension.modulationEngine, extension.paramLinkManager, 512);
    }

    void run(const juce::var& payload) { send("RUN_JSFX_TESTS", payload); }

    // Ticks until the runner is gone; the number of ticks it took.
    int tickUntilDone(int limit = 2000)
    {
        int ticks = 0;
        while (extension.testRunner != nullptr && ticks < limit)
        {
            hostTick();
            ++ticks;
        }
        EXPECT_EQ(extension.testRunner, nullptr) << "the run did not end";
        return ticks;
    }

    std::string console() const { return sim.console().substr(consoleStart); }

    juce::StringArray lines() const
    {
        return juce::StringArray::fromLines(juce::String(console()).trimEnd());
    }

    int trackCount() const { return ReaperApi::CountTracks(nullptr); }

    size_t consoleStart = 0;
};

// Every test once, in a clean project: the transcript is the golden one, the
// EQ track the run put in is gone again, and nothing failed.
TEST_F(SelfTestRun, TheFullRunPrintsTheGoldenTranscriptAndLeavesTheProjectAsItWas)
{
    const int tracksBefore = trackCount();
    const auto treeBefore = extension.rootTree.createCopy();

    run(runPayload(ids({0, 1, 2, 3}), 1));
    tickUntilDone();

    const auto transcript = withStableIds(console());
    EXPECT_EQ(transcript, readGolden("full_run.txt")) << transcript;
    EXPECT_NE(transcript.find("Results: "), std::string::npos);
    EXPECT_EQ(transcript.find(">>>FAIL<<<"), std::string::npos);
    EXPECT_EQ(trackCount(), tracksBefore);
    EXPECT_EQ(extension.macrosTree.getNumChildren(),
              treeBefore.getChildWithName(IDs::Macros).getNumChildren());
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 0);
    EXPECT_TRUE(extension.carriers.isEmpty());
    EXPECT_FALSE(extension.parameterCapture.isMapping());
    EXPECT_TRUE(page.refreshes.contains("test"));
}
