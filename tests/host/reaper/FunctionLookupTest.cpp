#include "platform/reaper/SimulatedReaper.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SimulatedReaperLookup, AnswersEveryBoundNameAndNothingElse)
{
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper(resource.path());
    std::set<void*> distinct;
    for (const char* name : reaper::functionNames)
    {
        void* function = reaper.getReaperApi(name);
        EXPECT_NE(function, nullptr) << name;
        distinct.insert(function);
    }
    EXPECT_EQ(distinct.size(), reaper::functionCount);
    for (const char* unknown : {"", "NoSuchFunction", "countTracks", "CountTracks "})
        EXPECT_EQ(reaper.getReaperApi(unknown), nullptr) << unknown;
    EXPECT_EQ(reaper.getReaperApi(nullptr), nullptr);
}

TEST(SimulatedReaperLookup, WithheldNamesAreAnsweredWithNull)
{
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper(resource.path());
    reaper.withhold("Envelope_Evaluate");
    reaper.withhold("GetTouchedOrFocusedFX");
    for (const char* name : reaper::functionNames)
    {
        const std::string n = name;
        const bool withheld = n == "Envelope_Evaluate" || n == "GetTouchedOrFocusedFX";
        EXPECT_EQ(reaper.getReaperApi(name) == nullptr, withheld) << name;
    }
}

TEST(SimulatedReaperLookup, OnlyOneSimulatorExistsAtATime)
{
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper(resource.path());
    EXPECT_THROW(simreaper::SimulatedReaper second(resource.path()), std::logic_error);
    // The first one still answers.
    auto countTracks = reaper.function<reaper::fn::CountTracks>("CountTracks");
    reaper.addTrack("a");
    EXPECT_EQ(countTracks(nullptr), 1);
}
