// The scan of a simulated REAPER project: tracks and the master, track FX
// with container contents, take FX, parameter names, and the lookups on it.

#include "ScopedUnbind.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/ProjectScan.h"
#include "platform/reaper/SimulatedReaper.h"
#include "support/MalformedUtf8.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Test doubles for REAPER answers the simulator never gives: a failing
// container-item query and an FX whose name cannot be read.
namespace faults
{
// The real functions, kept in globals because the doubles are plain functions that can capture
// nothing. A test must store them before it swaps the table entry: read afterwards, the entry
// would be the double itself, which would then call itself without end.
reaper::fn::TrackFX_GetNamedConfigParm namedConfig = nullptr;
reaper::fn::TrackFX_GetFXName fxName = nullptr;
// Compared with the FX address alone, not with the track, so a fault applies to that address on
// every track of the project.
int failingFx = -1;
const char* failingKey = "";

// Fails for one key of one FX and passes every other query on. The buffer is left untouched on
// failure, so a reader that ignores the result sees whatever it held before.
bool failingNamedConfig(MediaTrack* track, int fx, const char* key, char* buffer, int size)
{
    if (fx == failingFx && std::strcmp(key, failingKey) == 0)
        return false;
    return namedConfig(track, fx, key, buffer, size);
}

// Hides the name of one FX, again without writing to the buffer; other FX are answered by the real
// function.
bool failingFxName(MediaTrack* track, int fx, char* buffer, int size)
{
    if (fx == failingFx)
        return false;
    return fxName(track, fx, buffer, size);
}
} // namespace faults

juce::StringArray namesOf(const std::vector<ProjectFxInfo>& list)
{
    juce::StringArray names;
    for (const auto& fx : list)
        names.add(fx.name);
    return names;
}

// Keeps the empty entries, so that a position in the list equals REAPER's parameter index.
juce::StringArray paramNamesOf(const ProjectFxInfo& fx)
{
    juce::StringArray names;
    for (size_t i = 0; i < fx.params.size(); ++i)
        names.add(fx.params.name(i));
    return names;
}

// Sets the character-type locale (towupper follows it) for the life of the
// object.
class ScopedCharacterLocale
{
public:
    // The current name is copied into a string because a later setlocale call may overwrite the
    // text its result points to. An unknown locale makes setlocale return null and leaves the old
    // locale in force.
    explicit ScopedCharacterLocale(const char* name)
        : saved(std::setlocale(LC_CTYPE, nullptr)),
          applied(std::setlocale(LC_CTYPE, name) != nullptr)
    {
    }
    // The locale belongs to the whole process, so leaving it changed would alter the tests that
    // run afterwards.
    ~ScopedCharacterLocale() { std::setlocale(LC_CTYPE, saved.c_str()); }
    // A copy would restore the locale a second time, possibly while another object relies on its
    // own setting.
    ScopedCharacterLocale(const ScopedCharacterLocale&) = delete;
    ScopedCharacterLocale& operator=(const ScopedCharacterLocale&) = delete;

    // Tests assert this first, since without it a missing locale would have them check the old one
    // unnoticed.
    bool isApplied() const { return applied; }

private:
    // Must stay declared before applied: members are initialised in this order, and the old name
    // has to be read before the locale changes.
    std::string saved;
    bool applied;
};

// A JSFX description with one slider per name.
std::string effectWithSliders(const std::vector<std::string>& names)
{
    std::string text = "desc:Named sliders\n";
    // Slider numbers start at 1, so names[0] becomes slider1, which REAPER lists as parameter 0.
    for (size_t i = 0; i < names.size(); ++i)
        text += "slider" + std::to_string(i + 1) + ":0<0,1,0.1>" + names[i] + "\n";
    return text;
}

// FNV-1a over everything a scan reports except the GUID texts themselves,
// which the simulator makes up anew each run: only whether there is one.
class ScanHash
{
public:
    // Visits records, lists and FX in scan order, so a change of order alters the hash as surely
    // as a changed name.
    explicit ScanHash(const ProjectScan& scan)
    {
        for (const auto& record : scan)
        {
            add(record.name);
            add(record.guid.isEmpty());
            for (const auto* list : {&record.trackFx, &record.takeFx})
            {
                // The count goes in before the entries, so an FX that moves from the track list to
                // the take list changes the hash.
                add((int64_t)list->size());
                for (const auto& fx : *list)
                {
                    add(fx.name);
                    add(fx.guid.isEmpty());
                    add((int64_t)fx.fxIndex);
                    add((int64_t)fx.itemIndex);
                    add((int64_t)fx.takeIndex);
                    add((int64_t)fx.params.size());
                    for (size_t i = 0; i < fx.params.size(); ++i)
                        add(fx.params.name(i));
                }
            }
        }
    }

    // The starting value of 64-bit FNV-1a. It is set before the constructor body runs and holds
    // the finished hash afterwards.
    uint64_t value = 14695981039346656037ull;

private:
    // Each byte is first mixed in with XOR and then multiplied; the unsigned product wraps at 64
    // bits, as the algorithm intends.
    void addBytes(const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    }
    // Callers cast to int64_t because a size_t or int would convert equally well to bool and make
    // the call ambiguous. All eight bytes are hashed as they lie in memory.
    void add(int64_t number) { addBytes(&number, sizeof number); }
    void add(bool flag) { add((int64_t)flag); }
    // The length goes in front of the bytes, so that "ab" followed by "c" does not hash like "a"
    // followed by "bc". It counts UTF-8 bytes, not characters.
    void add(const juce::String& text)
    {
        const auto* utf8 = text.toRawUTF8();
        const auto size = std::strlen(utf8);
        add((int64_t)size);
        addBytes(utf8, size);
    }
};

// Parameter names for the MIDI test and the name handling: ASCII and other
// scripts, "midi" in any case and position, whole or split across a prefix
// and a suffix, "CC " prefixes, letters whose upper case is an ASCII letter,
// bytes that are not UTF-8, names REAPER cuts at the buffer's end, inside a
// character among them.
std::vector<std::string> variedParamNames()
{
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // without the break, the "e" after \x9F or the "d" after \xB1 would become part of the escape.
    const std::vector<std::string> bases = {"MIDI CC 7",
                                            "midi",
                                            "Mid Gain",
                                            "MiDi Ch",
                                            "xmidix",
                                            "Program (MIDI)",
                                            "mid",
                                            "MID I",
                                            "CC 64",
                                            "CC",
                                            "Cc 1",
                                            "cc 2",
                                            "Cutoff",
                                            "\xC3\x89mission",
                                            "Gr\xC3\xB6\xC3\x9F"
                                            "e",
                                            "m\xC4\xB1"
                                            "d\xC4\xB1",
                                            "M\xC4\xB0"
                                            "D\xC4\xB0",
                                            "\xEF\xBD\x8D\xEF\xBD\x89\xEF\xBD\x84\xEF\xBD\x89",
                                            "\xC3\x89midi",
                                            "m\xC3\xAD"
                                            "di",
                                            "\xC5\xBF",
                                            "\xE6\x97\xA5\xE6\x9C\xAC MIDI",
                                            "\xC3(midi",
                                            "\xFF\xFEmidi",
                                            "Mi\xCC\x81"
                                            "DI",
                                            "MIDI\xF0\x9F\x8E\xB9",
                                            "\xF0\x9F\x8E\xB9",
                                            "MIDM",
                                            "mIdIm"};
    // Joined to a base, these make or break a match at the seams: "mid" with a dotless i is a MIDI
    // name only where that letter's upper case is "I", and "CC" with " \xC3\xB6" gains the "CC "
    // prefix that the base alone lacks.
    const std::vector<std::string> prefixes = {"", "\xC3\x84", "x", "mi", "CC ", "MI"};
    const std::vector<std::string> suffixes = {"", "di", " \xC3\xB6", "M", "\xC4\xB1"};
    std::vector<std::string> names;
    // Six prefixes, 29 bases and five suffixes give 870 names, and the five long ones below bring
    // them to 875. Their order counts, since the recorded hashes depend on it.
    for (const auto& prefix : prefixes)
        for (const auto& base : bases)
            for (const auto& suffix : suffixes)
                names.push_back(prefix + base + suffix);
    // The five long names have 254, 256, 256, 256 and 300 bytes. In a buffer of 256 bytes, with
    // 255 before the final zero, the first would fit whole, the second would lose its last "I" and
    // the next two would be cut within their last character.
    names.push_back(std::string(250, 'a') + "MIDI");
    names.push_back(std::string(252, 'a') + "MIDI");
    names.push_back(std::string(254, 'a') + "\xC3\xA9");
    names.push_back(std::string(253, 'a') + "\xE2\x82\xAC");
    names.push_back(std::string(300, 'b'));
    return names;
}

class ProjectScanTest : public ::testing::Test
{
protected:
    ProjectScanTest()
    {
        // The helpers below and the scan both reach the simulator through this table, so it has to
        // be bound before any test body runs.
        ReaperApi::bindAll([this](const char* name) { return reaper.getReaperApi(name); });
    }

    // Reads the project anew on each call, through the table as it stands at that moment, so
    // entries that a test has swapped or unbound take effect.
    ProjectScan scan() const { return readProjectScan(reaper.currentProject()); }

    // Returns the index in the track's own chain; renaming does not move the FX.
    int addFx(MediaTrack* track, const char* type, const char* name)
    {
        const int fx = ReaperApi::TrackFX_AddByName(track, type, false, -1);
        reaper.renameFx(track, fx, name);
        return fx;
    }

    // Asks REAPER for the present address of a container's item, which comes back as decimal text.
    // An empty answer would read as 0, the address of the first FX, so callers ask only for items
    // they have added.
    static int containerItem(MediaTrack* track, int container, int item)
    {
        char buffer[64] = {};
        const auto key = "container_item." + std::to_string(item);
        ReaperApi::TrackFX_GetNamedConfigParm(track, container, key.c_str(), buffer, 64);
        return std::atoi(buffer);
    }

    // The chain [A, C [B, D [E]], F], each FX renamed to its letter.
    void buildNestedChain(MediaTrack* track)
    {
        // At the top level A, C and F end up at 0, 1 and 2, so c stays valid throughout.
        addFx(track, "SimGain", "A");
        const int c = addFx(track, "Container", "C");
        reaper.addToContainer(track, c, "SimFilter");
        // This address is good only until the chain grows, so E is added through it before F
        // joins.
        const int d = reaper.addToContainer(track, c, "Container");
        reaper.addToContainer(track, d, "3-Band EQ");
        addFx(track, "SimGain", "F");
        // Nested addresses depend on the chain sizes, so rename at the end.
        reaper.renameFx(track, containerItem(track, c, 0), "B");
        // Asked for again, because d was obtained before F was added.
        const int dNow = containerItem(track, c, 1);
        reaper.renameFx(track, dNow, "D");
        reaper.renameFx(track, containerItem(track, dNow, 0), "E");
    }

    // Effects written here are found by the simulator. The folder is declared first so that it
    // outlives the simulator that uses its path.
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper{resource.path()};
};
} // namespace

TEST_F(ProjectScanTest, AProjectWithoutTracksHoldsOnlyTheMaster)
{
    // A null project stands for the active one in REAPER's functions.
    auto* master = ReaperApi::GetMasterTrack(nullptr);
    addFx(master, "SimGain", "Limiter");

    const auto result = scan();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].name, "Master");
    EXPECT_EQ(result[0].guid, trackGuidHex(master));
    EXPECT_EQ(namesOf(result[0].trackFx), juce::StringArray{"Limiter"});
    EXPECT_TRUE(result[0].takeFx.empty());
}

TEST_F(ProjectScanTest, TracksInOrderThenTheMasterWithNamesAndGuids)
{
    // The last track has no name of its own and so gets REAPER's default, "Track 3", counted from
    // 1.
    MediaTrack* tracks[] = {reaper.addTrack("Bass"), reaper.addTrack("Keys"), reaper.addTrack("")};
    const auto result = scan();
    // Three tracks and the master.
    ASSERT_EQ(result.size(), 4u);
    const juce::StringArray expected{"Bass", "Keys", "Track 3", "Master"};
    for (size_t i = 0; i < result.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(result[i].name, expected[(int)i]);
        auto* track = i < 3 ? tracks[i] : ReaperApi::GetMasterTrack(nullptr);
        EXPECT_EQ(result[i].guid, trackGuidHex(track));
        EXPECT_EQ(result[i].guid.length(), 32);
    }

    // Lasts until the end of the test. The records are still read without this function, but with
    // empty names, the master's included.
    ScopedUnbind noNames(reaper_api::index::GetTrackName);
    for (const auto& record : scan())
        EXPECT_EQ(record.name, "");
}

TEST_F(ProjectScanTest, ContainersAreListedDepthFirstWithReapersAddresses)
{
    auto* track = reaper.addTrack("Chain");
    buildNestedChain(track);

    // Copied rather than bound by reference, since scan() returns a temporary that ends with this
    // statement.
    const auto fx = scan()[0].trackFx;
    EXPECT_EQ(namesOf(fx), juce::StringArray({"A", "C", "B", "D", "E", "F"}));
    for (const auto& info : fx)
    {
        SCOPED_TRACE(info.name);
        char name[512] = {};
        // Takes each address back to REAPER: it must lead to the FX of that name, which a wrongly
        // computed nested address would not.
        ASSERT_TRUE(ReaperApi::TrackFX_GetFXName(track, info.fxIndex, name, sizeof(name)));
        EXPECT_EQ(juce::String(name), info.name);
        EXPECT_EQ(info.guid, trackFxGuidHex(track, info.fxIndex));
        // Track FX carry -2 in both fields, although findScannedFx is asked for them with an item
        // index of -1.
        EXPECT_EQ(info.itemIndex, -2);
        EXPECT_EQ(info.takeIndex, -2);
        EXPECT_EQ((int)info.params.size(), ReaperApi::TrackFX_GetNumParams(track, info.fxIndex));
    }
    // fxIndex is REAPER's address and not the position in the list: F comes sixth in the list, yet
    // its address is 2.
    EXPECT_EQ(fx[0].fxIndex, 0);
    EXPECT_EQ(fx[1].fxIndex, 1);
    EXPECT_EQ(fx[5].fxIndex, 2);
    // REAPER addresses items inside containers from 0x2000000 upwards, clear of the plain chain
    // indexes.
    for (const int nested : {2, 3, 4})
        EXPECT_GE(fx[(size_t)nested].fxIndex, 0x2000000);
}

TEST_F(ProjectScanTest, FxThatCannotBeReadAreLeftOutAndNothingElseShifts)
{
    auto* track = reaper.addTrack("Chain");
    buildNestedChain(track);
    // C comes second at the top level of the chain.
    const int c = 1;

    {
        SCOPED_TRACE("container name unreadable: its items are still listed");
        // Taken before the entry is replaced, so that the double has the real function to pass on
        // to.
        faults::fxName = ReaperApi::TrackFX_GetFXName.get();
        faults::failingFx = c;
        // The double stays in the table until the end of the block, so the next case starts from
        // the real function again.
        ScopedEntry entry(reaper_api::index::TrackFX_GetFXName,
                          reinterpret_cast<void*>(&faults::failingFxName));
        EXPECT_EQ(namesOf(scan()[0].trackFx), juce::StringArray({"A", "B", "D", "E", "F"}));
    }
    {
        SCOPED_TRACE("a failed item query is skipped, not read as FX 0");
        faults::namedConfig = ReaperApi::TrackFX_GetNamedConfigParm.get();
        faults::failingFx = c;
        // Item 0 of C is B. The result below lacks only B: C keeps its readable name, and the walk
        // goes on to D and E. Read as FX 0, the failed query would have listed A twice.
        faults::failingKey = "container_item.0";
        ScopedEntry entry(reaper_api::index::TrackFX_GetNamedConfigParm,
                          reinterpret_cast<void*>(&faults::failingNamedConfig));
        EXPECT_EQ(namesOf(scan()[0].trackFx), juce::StringArray({"A", "C", "D", "E", "F"}));
    }
}

TEST_F(ProjectScanTest, ParameterEntriesStayAtReapersIndexes)
{
    // Slider n becomes parameter n - 1. The names set "CC " at the start against "Cc " and against
    // "CC" at the end, and only the first of these is left out.
    resource.write("Effects/test/params.jsfx", "desc:Params\n"
                                               "slider1:0<0,1,0.1>MIDI CC 7\n"
                                               "slider2:0<0,1,0.1>Cutoff\n"
                                               "slider3:0<0,1,0.1>midi channel\n"
                                               "slider4:0<0,1,0.1>CC 64\n"
                                               "slider5:0<0,1,0.1>Cc 64\n"
                                               "slider6:0<0,1,0.1>Reverb CC\n"
                                               "slider7:0<0,1,0.1>\n"
                                               "slider8:0<0,1,0.1>Mix\n");
    auto* track = reaper.addTrack("Synth");
    // The path after "JS:" is relative to the Effects folder, and 0 means that the effect loaded
    // as the first FX.
    ASSERT_EQ(ReaperApi::TrackFX_AddByName(track, "JS:test/params.jsfx", false, -1), 0);

    const auto fx = scan()[0].trackFx.at(0);
    // MIDI-named parameters and the unnamed one keep empty entries.
    EXPECT_EQ(paramNamesOf(fx), juce::StringArray({"", "Cutoff", "", "", "Cc 64", "Reverb CC", "",
                                                   "Mix", "Bypass", "Wet", "Delta"}));
    // Kept in a variable because findScannedFx returns a pointer into the scan it is given.
    const auto result = scan();
    const auto* found = findScannedFx(result, 0, -1, 0);
    ASSERT_NE(found, nullptr);
    // Mix is slider8 and so index 7, although four of the entries before it are empty.
    EXPECT_EQ(found->params.name(7), "Mix");

    // Without the name function the list has no entries at all, rather than one empty entry per
    // parameter.
    ScopedUnbind noParamNames(reaper_api::index::TrackFX_GetParamName);
    EXPECT_TRUE(scan()[0].trackFx.at(0).params.empty());
}

TEST_F(ProjectScanTest, TakeFxCarryTheirItemAndTakeIndexes)
{
    auto* track = reaper.addTrack("Drums");
    addFx(track, "SimGain", "Track FX");
    auto* firstItem = reaper.addItem(track);
    // Takes index 0 of the item, so the FX below must report take 1 and cannot pass with a default
    // of 0.
    reaper.addTake(firstItem, "unused take");
    auto* take = reaper.addTake(firstItem, "take");
    reaper.addTakeFx(take, "SimGain");
    const int container = reaper.addTakeFx(take, "Container");
    const int nested = reaper.addToTakeContainer(take, container, "SimFilter");
    auto* secondTake = reaper.addTake(reaper.addItem(track), "other");
    reaper.addTakeFx(secondTake, "3-Band EQ");

    const auto result = scan();
    ASSERT_EQ(result.size(), 2u);
    const auto& takeFx = result[0].takeFx;
    // Three on the first item's take, the container and its content counted separately, and one on
    // the second item's take.
    ASSERT_EQ(takeFx.size(), 4u);
    struct Expected
    {
        int fxIndex, item, take;
        juce::String guid;
    };
    // Ordered by item, with a container's content right after it. FX indexes start again on each
    // take, so the first and last rows both have 0 and differ in item and take.
    const Expected expected[] = {{0, 0, 1, takeFxGuidHex(take, 0)},
                                 {container, 0, 1, takeFxGuidHex(take, container)},
                                 {nested, 0, 1, takeFxGuidHex(take, nested)},
                                 {0, 1, 0, takeFxGuidHex(secondTake, 0)}};
    for (size_t i = 0; i < takeFx.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(takeFx[i].fxIndex, expected[i].fxIndex);
        EXPECT_EQ(takeFx[i].itemIndex, expected[i].item);
        EXPECT_EQ(takeFx[i].takeIndex, expected[i].take);
        EXPECT_EQ(takeFx[i].guid, expected[i].guid);
        EXPECT_FALSE(takeFx[i].params.empty());
    }
    // This FX was not renamed, so it shows the simulator's own name for the type.
    EXPECT_EQ(takeFx[2].name, "VST3: SimFilter (Simulated Audio)");

    // The track FX and the first take FX share index 0; the lists and the
    // item and take indexes tell them apart.
    ASSERT_EQ(result[0].trackFx.size(), 1u);
    EXPECT_EQ(result[0].trackFx[0].fxIndex, 0);
    // The arguments after the scan are track position, item index and FX index. An item index of
    // -1 asks for the track's own FX, and 0 for those on the first item, here on its take 1.
    EXPECT_EQ(findScannedFx(result, 0, -1, 0)->name, "Track FX");
    EXPECT_EQ(findScannedFx(result, 0, 0, 0)->guid, takeFxGuidHex(take, 0));
    EXPECT_TRUE(result[1].takeFx.empty());
}

TEST_F(ProjectScanTest, LookupsFindTheHostTrackSlotTracksAndScannedFx)
{
    auto* first = reaper.addTrack("First");
    auto* take = reaper.addTake(reaper.addItem(first), "take");
    // Take FX are never the host, whatever their name.
    resource.write("Effects/test/lookalike.jsfx", "desc:Ferrulo look-alike\nslider1:0<0,1>x\n");
    reaper.addTakeFx(take, "JS:test/lookalike.jsfx");
    // Makes sure that the look-alike really carries the text, as otherwise passing it over would
    // prove nothing.
    ASSERT_TRUE(scan()[0].takeFx.at(0).name.contains("Ferrul"));
    // A second decoy, on a track ahead of the real host: the search is case-sensitive.
    addFx(first, "SimGain", "ferrulo in lower case");
    auto* host = reaper.addTrack("Host");
    addFx(host, "SimGain", "EQ");
    addFx(host, "SimGain", "VST3: Ferrulo (Quorvel)");
    addFx(ReaperApi::GetMasterTrack(nullptr), "SimGain", "On master");

    const auto result = scan();
    const auto hostFx = findHostTrack(result);
    ASSERT_TRUE(hostFx.has_value());
    // Position 0 holds both decoys, so the search must go on to the second track, where the
    // plug-in comes after the EQ.
    EXPECT_EQ(hostFx->trackPosition, 1);
    EXPECT_EQ(hostFx->fxIndex, 1);
    EXPECT_FALSE(findHostTrack(ProjectScan{}).has_value());

    EXPECT_EQ(findScanPositionByGuid(result, trackGuidHex(host)), 1);
    // GUID texts are compared exactly as written, in upper case.
    EXPECT_EQ(findScanPositionByGuid(result, trackGuidHex(host).toLowerCase()), -1);
    EXPECT_EQ(findScanPositionByGuid(result, "0123"), -1);

    // A track position of -1 means the master, even though its record lies at the end of the scan,
    // here at 2.
    EXPECT_EQ(findScannedFx(result, -1, -1, 0)->name, "On master");
    EXPECT_EQ(findScannedFx(result, 1, -1, 1)->name, "VST3: Ferrulo (Quorvel)");
    // Positions run from 0 to 2 here, so 3 is past the end. The next two checks ask for a third FX
    // on a chain of two and for take FX on a track without items; each gives null rather than a
    // neighbour.
    EXPECT_EQ(findScannedFx(result, 3, -1, 0), nullptr);
    EXPECT_EQ(findScannedFx(result, 1, -1, 2), nullptr);
    EXPECT_EQ(findScannedFx(result, 1, 0, 0), nullptr);
}

TEST_F(ProjectScanTest, AVariedProjectScansToTheRecordedNamesInEitherLocale)
{
    // Three effects share the names, as track FX, in a container and on a take.
    const auto names = variedParamNames();
    // Dealing out the 875 names in turn gives lists of 292, 292 and 291, each with a mix of all
    // the kinds.
    std::vector<std::string> parts[3];
    for (size_t i = 0; i < names.size(); ++i)
        parts[i % 3].push_back(names[i]);
    for (int i = 0; i < 3; ++i)
        resource.write("Effects/test/varied" + std::to_string(i) + ".jsfx",
                       effectWithSliders(parts[i]));

    auto* first = reaper.addTrack("Bass");
    auto* second = reaper.addTrack("\xCE\xA9mega MIDI");
    // The empty name brings the default track name into the hash as well.
    reaper.addTrack("");
    addFx(first, "JS:test/varied0.jsfx", "Varied \xC3\xA9");
    const int container = addFx(first, "Container", "Box");
    reaper.addToContainer(first, container, "JS:test/varied1.jsfx");
    reaper.addTakeFx(reaper.addTake(reaper.addItem(second), "take"), "JS:test/varied2.jsfx");
    // The same effect as on the first track, but under its own name instead of a given one.
    ReaperApi::TrackFX_AddByName(second, "JS:test/varied0.jsfx", false, -1);
    ReaperApi::TrackFX_AddByName(ReaperApi::GetMasterTrack(nullptr), "3-Band EQ", false, -1);

    // One hash for each locale, as the same project scans differently: "mid" with a dotless i is
    // kept under "C" and left out under "C.UTF-8". A change to the names, the project built above
    // or the fields that ScanHash reads changes both values.
    struct Case
    {
        const char* locale;
        uint64_t hash;
    };
    for (const Case& c :
         {Case{"C", 1628671043987724681ull}, Case{"C.UTF-8", 4943285260429409453ull}})
    {
        SCOPED_TRACE(c.locale);
        // Set before the scan, because names are sorted out while they are read; it is undone at
        // the end of each round.
        ScopedCharacterLocale locale(c.locale);
        ASSERT_TRUE(locale.isApplied());
        const auto result = scan();
        ASSERT_EQ(result.size(), 4u);
        // After the renamed effect and the box comes the effect inside it: 292 sliders and
        // REAPER's own Bypass, Wet and Delta, 295 in all. Checked apart from the hash, so that
        // lost entries show up as a plain number.
        EXPECT_EQ(result[0].trackFx.at(2).params.size(), parts[1].size() + 3);
        EXPECT_EQ(ScanHash(result).value, c.hash);
    }
}

TEST_F(ProjectScanTest, MidiNamedParametersFollowTheLocalesUpperCase)
{
    // The two flags say whether the name survives a scan under each locale. They differ only for
    // names with a dotless i.
    struct Case
    {
        const char* name;
        bool keptInC, keptInUtf8;
    };
    const Case cases[] = {
        {"Mod Wheel", true, true},
        {"MIDI CC 7", false, false},
        {"Program midi", false, false},
        {"xMiDiX", false, false},
        {"Mid I", true, true},
        {"MID", true, true},
        {"CC 64", false, false},
        {"Cc 64", true, true},
        {"CC", true, true},
        {"\xC3\x89midi", false, false}, // ASCII "midi" after a non-ASCII letter
        {"m\xC4\xB1"
         "d\xC4\xB1",
         true, false}, // dotless i: upper case is "I"
        {"MID\xC4\xB1 Ch", true, false},
        {"M\xC4\xB0"
         "D\xC4\xB0",
         true, true}, // dotted capital I stays itself
        {"\xEF\xBD\x8D\xEF\xBD\x89\xEF\xBD\x84\xEF\xBD\x89", true, true}, // full-width letters
        {"m\xC3\xAD"
         "di",
         true, true},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         true, true},
    };
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    // The slider order follows the table, so parameter i belongs to cases[i].
    resource.write("Effects/test/midi.jsfx", effectWithSliders(names));
    ReaperApi::TrackFX_AddByName(reaper.addTrack("Synth"), "JS:test/midi.jsfx", false, -1);

    for (const bool utf8 : {false, true})
    {
        ScopedCharacterLocale locale(utf8 ? "C.UTF-8" : "C");
        ASSERT_TRUE(locale.isApplied());
        // Held for the whole round, since fx refers into it.
        const auto result = scan();
        const auto& fx = result[0].trackFx.at(0);
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(juce::String::fromUTF8(cases[i].name) + (utf8 ? " in C.UTF-8" : " in C"));
            const bool kept = utf8 ? cases[i].keptInUtf8 : cases[i].keptInC;
            // A name that is left out must still leave an empty entry at its own index, so the
            // later cases stay lined up with the table.
            EXPECT_EQ(fx.params.name(i), kept ? juce::String::fromUTF8(cases[i].name) : "");
        }
    }
}

TEST_F(ProjectScanTest, MalformedNamesAreDecodedWithinTheirOwnBytes)
{
    // Each text as a track's name, an effect's name and a parameter's name.
    // A parameter whose name decodes to a MIDI name is left out as one.
    const auto& cases = reaperTextCases();
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.bytes);
    // One effect holds all the texts as parameter names, while the loop below gives each text a
    // track and an FX of its own.
    resource.write("Effects/test/malformed.jsfx", effectWithSliders(names));
    for (const auto& c : cases)
    {
        MediaTrack* track = reaper.addTrack(c.bytes);
        ReaperApi::TrackFX_AddByName(track, "JS:test/malformed.jsfx", false, -1);
        // The effect is the only FX on its new track, hence index 0.
        reaper.renameFx(track, 0, c.bytes);
    }

    const auto result = scan();
    // One track for each case, and the master.
    ASSERT_EQ(result.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto& fx = result[i].trackFx.at(0);
        // Compared as raw UTF-8 bytes, so the decoded text must agree byte for byte.
        EXPECT_EQ(std::string(result[i].name.toRawUTF8()), cases[i].text);
        EXPECT_EQ(std::string(fx.name.toRawUTF8()), cases[i].text);
        // Decided on the decoded text and not on the bytes given to REAPER, because the scan tests
        // a name after decoding it.
        const bool midi = cases[i].text.rfind("MIDI", 0) == 0;
        // Every track carries the same effect, so the first one is enough; here i picks the
        // parameter and not the track.
        EXPECT_EQ(std::string(result[0].trackFx.at(0).params.name(i).toRawUTF8()),
                  midi ? "" : cases[i].text);
    }
}
