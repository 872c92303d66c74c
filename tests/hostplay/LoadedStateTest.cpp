// A state loaded in place of another keeps only its own carriers: a state
// saved in one run of the program and loaded into the next (whose demo made
// its nodes anew, on a slot track the loaded state does not name) leaves no
// carrier of the demo's nodes. The demo's slot track stays, with what else
// it holds, and the console names it once per load. The same project
// reopened keeps its slot track and carriers and says nothing.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
const std::string carrierName = "JS: Quorvel ";

class LoadedState : public PlayInHost
{
protected:
    static int carriersOn(const ListedTrack& track)
    {
        return (int)std::count_if(track.effects.begin(), track.effects.end(),
                                  [](const std::string& fx)
                                  { return fx.rfind(carrierName, 0) == 0; });
    }

    // The tracks that hold carriers, by index, with how many each holds.
    std::map<int, int> carrierTracks()
    {
        std::map<int, int> found;
        const auto tracks = trackListing();
        for (size_t i = 0; i < tracks.size(); ++i)
            if (const int carriers = carriersOn(tracks[i]); carriers > 0)
                found[(int)i] = carriers;
        return found;
    }

    // The macro typed to `text`, then the cutoff its link drives.
    double cutoffAfterTyping(const juce::String& macro, const char* text)
    {
        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", macro}, {"nodeType", "macro"}, {"rawText", text}}));
        run(5);
        return parameter("Pad", 0, 0);
    }

    static constexpr const char* kept = "Kept the track";
};
} // namespace

TEST_F(LoadedState, ALoadIntoAnotherRunLeavesOnlyTheLoadedStatesCarriers)
{
    const auto saved = home.path() + "/run-a.state";
    ASSERT_TRUE(host->command("save " + saved, "saved").has_value());
    const auto savedMacro = firstMacro();
    ASSERT_NE(savedMacro, nullptr);
    const auto macro = savedMacro->getStringAttribute("id");
    host->process.send("quit");
    ASSERT_NO_FATAL_FAILURE(startHost());
    const auto demoMacro = firstMacro();
    ASSERT_NE(demoMacro, nullptr);
    ASSERT_NE(demoMacro->getStringAttribute("id"), macro) << "the demo's nodes are new";
    const auto before = trackListing();
    ASSERT_EQ(carrierTracks(), (std::map<int, int>{{1, 2}}));

    for (const size_t load : {1u, 2u})
    {
        SCOPED_TRACE("load " + std::to_string(load));
        const auto since = host->process.lineCount();
        ASSERT_NO_FATAL_FAILURE(loadFile(saved));
        run(10);

        // The loaded state's slot track is made anew at the top; the ones
        // its slot does not name stay below it, their carriers gone.
        const auto tracks = trackListing();
        ASSERT_EQ(tracks.size(), before.size() + load);
        for (size_t i = 1; i <= load + 1; ++i)
            EXPECT_EQ(tracks[i].name, "Slot1");
        EXPECT_EQ(carrierTracks(), (std::map<int, int>{{1, 2}}));
        const auto lines = consoleSince(since, kept);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "[Quorvel] Kept the track \"Slot1\", which no slot of the loaded "
                            "state names, and deleted the carriers on it");

        // The carriers left are the loaded state's: its macro's typed value
        // reaches its carrier, and after the first load the cutoff (its
        // knob named by indices, which the second load's extra track
        // leads elsewhere).
        const double low = cutoffAfterTyping(macro, "0.2");
        const double high = cutoffAfterTyping(macro, "0.8");
        if (load == 1)
        {
            EXPECT_GT(high, low);
        }
        const int macroFx = tracks[1].effects[0] == carrierName + "Macro 1" ? 0 : 1;
        EXPECT_NEAR(parameter("1", macroFx, 0), 0.8, 1e-6);
    }
}

TEST_F(LoadedState, TheSameProjectReopenedKeepsItsSlotTrackAndSaysNothing)
{
    const auto before = trackListing();
    ASSERT_EQ(carrierTracks(), (std::map<int, int>{{1, 2}}));
    const auto since = host->process.lineCount();
    ASSERT_NO_FATAL_FAILURE(reopen("same"));
    run(10);
    EXPECT_EQ(trackListing(), before);
    EXPECT_TRUE(consoleSince(since, kept).empty());
    EXPECT_TRUE(consoleSince(since, "Purging").empty());
}
} // namespace host_play
