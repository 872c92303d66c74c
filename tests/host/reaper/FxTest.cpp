// FX chains: adding by name (plug-ins, the stock EQ, JSFX files), parameters
// in normalised and native units, containers, take FX and FX windows.

#include "reaper/SimFixture.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const macroJsfx = "// a carrier\n"
                              "desc:Macro Carrier\n"
                              "slider1:0.5<0,1,0.01>Value\n"
                              "slider3:-1<-1,127,1>CC\n"
                              "slider2:0<0,2,1{Off,On,Latch}>Mode\n"
                              "slider4:bogus\n"
                              "@sample\n";

// Two files that REAPER lists under one name, "JS: Demo Tremolo"; a file
// without a description line is listed by its path.
const char* const tremoloJsfx = "desc:Demo Tremolo\n"
                                "slider1:4<0.1,20,0.1>Rate (Hz)\n"
                                "slider2:50<0,100,1>Depth (%)\n";
const char* const tremoloCopyJsfx = "desc:demo tremolo\n"
                                    "slider1:1<0,1,1>Copy\n";
} // namespace

class FxTest : public SimTest
{
protected:
    FxTest()
    {
        resource.write("Effects/Quorvel/Demo_a8018d03/macro-1.jsfx", macroJsfx);
        resource.write("Effects/Demo/tremolo.jsfx", tremoloJsfx);
        resource.write("Effects/Zed/tremolo-copy.jsfx", tremoloCopyJsfx);
        resource.write("Effects/Demo/undescribed.jsfx", "slider1:0<0,1,1>Only\n");
    }
    MediaTrack* track = sim.addTrack("fx");
};

TEST_F(FxTest, AddByNameResolvesPrefixesFilesAndStockEffects)
{
    struct Case
    {
        const char* name;
        const char* displayName; // nullptr: nothing is added
    };
    const Case cases[] = {
        {"JS:Quorvel/Demo_a8018d03/macro-1.jsfx", "JS: Macro Carrier"},
        {"JS: Quorvel/Demo_a8018d03/macro-1.jsfx", "JS: Macro Carrier"},
        {"JS:Quorvel/Demo_a8018d03/missing.jsfx", nullptr},
        {"JS:Quorvel/Demo_a8018d03", nullptr},
        {"3-Band EQ", "JS: 3-Band EQ"},
        {"3-band eq", "JS: 3-Band EQ"},
        {"JS:3-Band EQ", "JS: 3-Band EQ"},
        {"SimFilter", "VST3: SimFilter (Simulated Audio)"},
        {"VST3: SimGain", "VST3: SimGain (Simulated Audio)"},
        {"VST3:SimGain (Simulated Audio)", "VST3: SimGain (Simulated Audio)"},
        {"JS:SimGain", nullptr},
        {"AU:SimGain", nullptr},
        {"Container", "Container"},
        {"No Such Effect", nullptr},
        {"", nullptr},
        // The name an effect is listed under, with or without its type prefix.
        {"JS: Demo Tremolo", "JS: Demo Tremolo"},
        {"JS:demo tremolo", "JS: Demo Tremolo"},
        {"Demo Tremolo", "JS: Demo Tremolo"},
        {"JS: Macro Carrier", "JS: Macro Carrier"},
        {"VST3: SimFilter (Simulated Audio)", "VST3: SimFilter (Simulated Audio)"},
        {"SimGain (Simulated Audio)", "VST3: SimGain (Simulated Audio)"},
        {"JS: Demo/undescribed.jsfx", "JS: Demo/undescribed.jsfx"},
        {"VST3: Demo Tremolo", nullptr},
        {"JS: Demo Trem", nullptr},
        {"JS: Demo", nullptr},
        {"JS: VST3: SimGain (Simulated Audio)", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int count = api.TrackFX_GetCount(track);
        const int index = api.TrackFX_AddByName(track, c.name, false, -1);
        if (c.displayName == nullptr)
        {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(api.TrackFX_GetCount(track), count);
            continue;
        }
        EXPECT_EQ(index, count) << "appended";
        EXPECT_EQ(fxName(track, index), c.displayName);
    }
}

TEST_F(FxTest, InstantiateModesQueryAddOnceAlwaysAddOrInsert)
{
    const char* carrier = "JS:Quorvel/Demo_a8018d03/macro-1.jsfx";
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 0), -1) << "query adds nothing";
    EXPECT_EQ(api.TrackFX_GetCount(track), 0);
    EXPECT_EQ(api.TrackFX_AddByName(track, "SimGain", false, 1), 0);
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 1), 1);
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 1), 1) << "already there";
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 0), 1);
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, -1), 2) << "always adds";
    EXPECT_EQ(api.TrackFX_AddByName(track, "SimFilter", false, -1000), 0) << "inserted first";
    EXPECT_EQ(api.TrackFX_AddByName(track, "3-Band EQ", false, -1002), 2) << "third";
    EXPECT_EQ(api.TrackFX_GetCount(track), 5);
    EXPECT_EQ(fxName(track, 0), "VST3: SimFilter (Simulated Audio)");
    EXPECT_EQ(fxName(track, 2), "JS: 3-Band EQ");
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 0), 3) << "found again after inserts";

    // The record chain is separate and addressed with 0x1000000.
    const int recorded = api.TrackFX_AddByName(track, "SimGain", true, -1);
    EXPECT_EQ(recorded, 0x1000000);
    EXPECT_EQ(api.TrackFX_GetCount(track), 5);
    EXPECT_EQ(fxName(track, recorded), "VST3: SimGain (Simulated Audio)");
}

TEST_F(FxTest, ListedNameAddsTheFileOfThatDescriptionAndFindsItAgain)
{
    // Of the two files described "Demo Tremolo" the first path in sorted order.
    const int fx = api.TrackFX_AddByName(track, "JS: Demo Tremolo", false, 1);
    ASSERT_EQ(fx, 0);
    EXPECT_EQ(paramName(track, fx, 0), "Rate (Hz)");
    EXPECT_EQ(paramName(track, fx, 1), "Depth (%)");
    EXPECT_EQ(api.TrackFX_AddByName(track, "Demo Tremolo", false, 1), fx) << "already there";
    EXPECT_EQ(api.TrackFX_AddByName(track, "JS:Demo/tremolo.jsfx", false, 0), fx) << "by its path";
    EXPECT_EQ(api.TrackFX_AddByName(track, "JS:Zed/tremolo-copy.jsfx", false, 0), -1);
    EXPECT_EQ(api.TrackFX_GetCount(track), 1);

    // The file is read anew: moved away, the name finds the other one.
    std::remove((resource.path() + "/Effects/Demo/tremolo.jsfx").c_str());
    const int copy = api.TrackFX_AddByName(track, "JS: Demo Tremolo", false, -1);
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(paramName(track, copy, 0), "Copy");
}

TEST_F(FxTest, ListedNameSkipsWhatIsNotARegularFile)
{
    // A FIFO sorted before the file: opened for reading it would wait for a
    // writer for good. Should the lookup open it, a writer set free after a
    // while fails the test rather than hanging it.
    const std::string fifo = resource.path() + "/Effects/Demo/a-fifo.jsfx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto added =
        std::async(std::launch::async,
                   [&] { return api.TrackFX_AddByName(track, "JS: Demo Tremolo", false, -1); });
    if (added.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the lookup waited on a FIFO";
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_EQ(added.get(), 0);
    EXPECT_EQ(paramName(track, 0, 0), "Rate (Hz)");
}

TEST_F(FxTest, QueryFindsAnEffectWhoseFileIsGone)
{
    const char* carrier = "JS:Quorvel/Demo_a8018d03/macro-1.jsfx";
    ASSERT_EQ(api.TrackFX_AddByName(track, carrier, false, 1), 0);
    std::remove((resource.path() + "/Effects/Quorvel/Demo_a8018d03/macro-1.jsfx").c_str());
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, 0), 0);
    EXPECT_EQ(api.TrackFX_AddByName(track, carrier, false, -1), -1);
}

TEST_F(FxTest, JsfxSlidersMapBetweenNativeAndNormalisedValues)
{
    const int fx = api.TrackFX_AddByName(track, "JS:Quorvel/Demo_a8018d03/macro-1.jsfx", false, -1);
    // Sliders in number order, then REAPER's own parameters.
    const char* names[] = {"Value", "Mode", "CC", "Bypass", "Wet", "Delta"};
    ASSERT_EQ(api.TrackFX_GetNumParams(track, fx), 6);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(paramName(track, fx, p), names[p]);

    struct Case
    {
        int param;
        double native;
        double normalized;
        double min, max;
        const char* text;
    };
    const Case cases[] = {
        {0, 0.25, 0.25, 0, 1, "0.25"}, {1, 2, 1.0, 0, 2, "Latch"},  {1, 1, 0.5, 0, 2, "On"},
        {2, -1, 0.0, -1, 127, "-1"},   {2, 63, 0.5, -1, 127, "63"}, {2, 500, 1.0, -1, 127, "127"},
        {4, 0.5, 0.5, 0, 1, "0.50"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(paramName(track, fx, c.param) + " " + std::to_string(c.native));
        ASSERT_TRUE(api.TrackFX_SetParam(track, fx, c.param, c.native));
        EXPECT_DOUBLE_EQ(api.TrackFX_GetParamNormalized(track, fx, c.param), c.normalized);
        double min = -99, max = -99;
        EXPECT_DOUBLE_EQ(api.TrackFX_GetParam(track, fx, c.param, &min, &max),
                         std::min(std::max(c.native, c.min), c.max));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(formatted(track, fx, c.param), c.text);
    }
    ASSERT_TRUE(api.TrackFX_SetParamNormalized(track, fx, 2, 0.25));
    double min, max;
    EXPECT_DOUBLE_EQ(api.TrackFX_GetParam(track, fx, 2, &min, &max), 31.0);
}

TEST_F(FxTest, StockEqHasTheGainsFirst)
{
    const int fx = api.TrackFX_AddByName(track, "3-Band EQ", false, -1);
    EXPECT_EQ(paramName(track, fx, 0), "Low Gain");
    EXPECT_EQ(paramName(track, fx, 1), "Mid Gain");
    EXPECT_EQ(paramName(track, fx, 2), "High Gain");
    EXPECT_DOUBLE_EQ(api.TrackFX_GetParamNormalized(track, fx, 0), 0.5);
    char text[256];
    ASSERT_TRUE(api.TrackFX_FormatParamValueNormalized(track, fx, 0, 1.0, text, sizeof(text)));
    EXPECT_STREQ(text, "24.0");
    EXPECT_DOUBLE_EQ(api.TrackFX_GetParamNormalized(track, fx, 0), 0.5) << "formatting only";
}

TEST_F(FxTest, PlugInParametersAreNormalisedAndFormattedWithUnits)
{
    const int fx = api.TrackFX_AddByName(track, "SimFilter", false, -1);
    EXPECT_EQ(formatted(track, fx, 0), "1000.0 Hz");
    api.TrackFX_SetParamNormalized(track, fx, 0, 1.0);
    EXPECT_EQ(formatted(track, fx, 0), "20000.0 Hz");
    double min, max;
    EXPECT_EQ(api.TrackFX_GetParam(track, fx, 0, &min, &max), 1.0) << "plug-ins report 0..1";
    EXPECT_EQ(max, 1.0);
    api.TrackFX_SetParamNormalized(track, fx, 0, 7.0);
    EXPECT_EQ(api.TrackFX_GetParamNormalized(track, fx, 0), 1.0) << "clamped";
}

TEST_F(FxTest, MissingFxOrParameterAnswersAsReaperDoes)
{
    const int fx = api.TrackFX_AddByName(track, "SimGain", false, -1);
    char text[64] = "x";
    double min = 5, max = 5;
    EXPECT_LT(api.TrackFX_GetParamNormalized(track, fx, 99), 0.0);
    EXPECT_LT(api.TrackFX_GetParamNormalized(track, 7, 0), 0.0);
    EXPECT_FALSE(api.TrackFX_SetParamNormalized(track, 7, 0, 0.5));
    EXPECT_FALSE(api.TrackFX_SetParam(track, fx, -1, 0.5));
    EXPECT_FALSE(api.TrackFX_EndParamEdit(track, fx, 99));
    EXPECT_TRUE(api.TrackFX_EndParamEdit(track, fx, 0));
    EXPECT_FALSE(api.TrackFX_GetFXName(track, 7, text, sizeof(text)));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(api.TrackFX_GetParamName(track, fx, 99, text, sizeof(text)));
    EXPECT_FALSE(api.TrackFX_GetFormattedParamValue(track, fx, 99, text, sizeof(text)));
    EXPECT_EQ(api.TrackFX_GetParam(nullptr, 0, 0, &min, &max), -1.0);
    EXPECT_EQ(api.TrackFX_GetNumParams(track, 7), 0);
    EXPECT_EQ(api.TrackFX_GetFXGUID(track, 7), nullptr);
    EXPECT_FALSE(api.TrackFX_Delete(track, 7));
}

TEST_F(FxTest, GuidsStayWithTheirFxWhenIndexesShift)
{
    api.TrackFX_AddByName(track, "SimGain", false, -1);
    api.TrackFX_AddByName(track, "SimFilter", false, -1);
    GUID* second = api.TrackFX_GetFXGUID(track, 1);
    const GUID copy = *second;
    EXPECT_NE(std::memcmp(api.TrackFX_GetFXGUID(track, 0), second, sizeof(GUID)), 0);
    ASSERT_TRUE(api.TrackFX_Delete(track, 0));
    EXPECT_EQ(api.TrackFX_GetFXGUID(track, 1), nullptr);
    EXPECT_EQ(api.TrackFX_GetFXGUID(track, 0), second);
    EXPECT_EQ(std::memcmp(second, &copy, sizeof(GUID)), 0);
}

TEST_F(FxTest, ContainersListTheirItemsByAddress)
{
    api.TrackFX_AddByName(track, "SimGain", false, -1);
    const int container = api.TrackFX_AddByName(track, "Container", false, -1);
    const int a = sim.addToContainer(track, container, "SimFilter");
    const int b = sim.addToContainer(track, container, "3-Band EQ");
    // Third item of the container at position 2 of a two-FX chain:
    // 0x2000000 + (item + 1) * (count + 1) + (position + 1).
    EXPECT_EQ(a, 0x2000000 + 1 * 3 + 2);
    EXPECT_EQ(b, 0x2000000 + 2 * 3 + 2);
    EXPECT_EQ(api.TrackFX_GetCount(track), 2) << "container items are not counted";
    EXPECT_EQ(namedConfig(track, container, "container_count"), "2");
    EXPECT_EQ(namedConfig(track, container, "container_item.0"), std::to_string(a));
    EXPECT_EQ(namedConfig(track, container, "container_item.1"), std::to_string(b));
    EXPECT_EQ(namedConfig(track, container, "container_item.2"), "<false>");
    EXPECT_EQ(namedConfig(track, 0, "container_count"), "<false>");
    EXPECT_EQ(namedConfig(track, b, "parent_container"), std::to_string(container));
    EXPECT_EQ(namedConfig(track, container, "parent_container"), "<false>");
    EXPECT_EQ(fxName(track, b), "JS: 3-Band EQ");
    EXPECT_EQ(paramName(track, b, 1), "Mid Gain");
    api.TrackFX_SetParamNormalized(track, b, 1, 0.75);
    EXPECT_EQ(api.TrackFX_GetParamNormalized(track, b, 1), 0.75);
    EXPECT_EQ(fxName(track, 0x2000000 + 3 * 3 + 2), "") << "no third item";

    // A container inside the container: addresses multiply by each level's count + 1.
    const int inner = sim.addToContainer(track, container, "Container");
    const int deep = sim.addToContainer(track, inner, "SimGain");
    EXPECT_EQ(deep, 0x2000000 + 2 + 3 * 3 + 1 * 3 * 4);
    EXPECT_EQ(fxName(track, deep), "VST3: SimGain (Simulated Audio)");
    EXPECT_EQ(namedConfig(track, deep, "parent_container"), std::to_string(inner));
}

TEST_F(FxTest, NamedConfigReportsNamesAndRenames)
{
    const int fx = api.TrackFX_AddByName(track, "3-Band EQ", false, -1);
    EXPECT_EQ(namedConfig(track, fx, "fx_type"), "JS");
    EXPECT_EQ(namedConfig(track, fx, "fx_name"), "JS: 3-Band EQ");
    EXPECT_EQ(namedConfig(track, fx, "renamed_name"), "");
    EXPECT_EQ(namedConfig(track, fx, "no_such_key"), "<false>");
    ASSERT_TRUE(sim.renameFx(track, fx, "My EQ"));
    EXPECT_EQ(fxName(track, fx), "My EQ");
    EXPECT_EQ(namedConfig(track, fx, "renamed_name"), "My EQ");
    EXPECT_EQ(namedConfig(track, fx, "fx_name"), "JS: 3-Band EQ");
}

TEST_F(FxTest, TakeFxAnswerLikeTrackFx)
{
    MediaItem* item = sim.addItem(track);
    sim.addTake(item, "first");
    MediaItem_Take* take = sim.addTake(item, "second");
    const int fx = sim.addTakeFx(take, "SimFilter");
    const int container = sim.addTakeFx(take, "Container");
    EXPECT_EQ(api.CountTrackMediaItems(track), 1);
    EXPECT_EQ(api.GetTrackMediaItem(track, 0), item);
    EXPECT_EQ(api.CountTakes(item), 2);
    EXPECT_EQ(api.GetMediaItemTake(item, 1), take);
    EXPECT_EQ(api.GetTake(item, 1), take);
    EXPECT_EQ(api.GetTake(item, 2), nullptr);
    EXPECT_EQ(api.GetMediaItem_Track(item), track);
    EXPECT_EQ(api.CountMediaItems(nullptr), 1);
    EXPECT_EQ(api.GetMediaItem(nullptr, 0), item);
    EXPECT_EQ(api.TakeFX_GetCount(take), 2);

    char text[256] = {};
    ASSERT_TRUE(api.TakeFX_GetFXName(take, fx, text, sizeof(text)));
    EXPECT_STREQ(text, "VST3: SimFilter (Simulated Audio)");
    EXPECT_EQ(api.TakeFX_GetNumParams(take, fx), 7);
    ASSERT_TRUE(api.TakeFX_GetParamName(take, fx, 1, text, sizeof(text)));
    EXPECT_STREQ(text, "Resonance");
    ASSERT_TRUE(api.TakeFX_SetParamNormalized(take, fx, 0, 0.0));
    EXPECT_EQ(api.TakeFX_GetParamNormalized(take, fx, 0), 0.0);
    ASSERT_TRUE(api.TakeFX_GetFormattedParamValue(take, fx, 0, text, sizeof(text)));
    EXPECT_STREQ(text, "20.0 Hz");
    ASSERT_TRUE(api.TakeFX_FormatParamValueNormalized(take, fx, 0, 1.0, text, sizeof(text)));
    EXPECT_STREQ(text, "20000.0 Hz");
    EXPECT_NE(api.TakeFX_GetFXGUID(take, fx), nullptr);
    ASSERT_TRUE(api.TakeFX_GetNamedConfigParm(take, container, "container_count", text, 32));
    EXPECT_STREQ(text, "0");
    EXPECT_FALSE(api.TakeFX_GetNamedConfigParm(take, fx, "container_count", text, 32));
    EXPECT_EQ(api.TakeFX_GetParamNormalized(take, 0x1000000, 0), -1.0)
        << "takes have no record chain";
}

TEST_F(FxTest, WindowsOpenFloatingOrInTheChain)
{
    const int a = api.TrackFX_AddByName(track, "SimGain", false, -1);
    const int b = api.TrackFX_AddByName(track, "SimFilter", false, -1);
    EXPECT_FALSE(api.TrackFX_GetOpen(track, a));
    EXPECT_EQ(api.TrackFX_GetFloatingWindow(track, a), nullptr);

    api.TrackFX_Show(track, a, 3);
    EXPECT_TRUE(api.TrackFX_GetOpen(track, a));
    HWND window = api.TrackFX_GetFloatingWindow(track, a);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(api.TrackFX_GetFloatingWindow(track, a), window);
    api.TrackFX_Show(track, a, 2);
    EXPECT_FALSE(api.TrackFX_GetOpen(track, a));
    EXPECT_EQ(api.TrackFX_GetFloatingWindow(track, a), nullptr);

    api.TrackFX_Show(track, b, 1);
    EXPECT_TRUE(api.TrackFX_GetOpen(track, b)) << "shown in the chain window";
    EXPECT_FALSE(api.TrackFX_GetOpen(track, a));
    EXPECT_EQ(api.TrackFX_GetFloatingWindow(track, b), nullptr);
    api.TrackFX_Show(track, b, 0);
    EXPECT_FALSE(api.TrackFX_GetOpen(track, b)) << "chain window hidden";
}

TEST_F(FxTest, HostedPlugInWindowChangesReachTheHost)
{
    std::vector<simreaper::WindowChange> changes;
    sim.setWindowListener([&](const simreaper::WindowChange& c) { changes.push_back(c); });
    const int hosted = sim.addHostedFx(track, "VST3: Ferrulo (Quorvel)", 3);
    const int other = api.TrackFX_AddByName(track, "SimGain", false, -1);
    EXPECT_EQ(fxName(track, hosted), "VST3: Ferrulo (Quorvel)");
    EXPECT_EQ(api.TrackFX_GetNumParams(track, hosted), 3) << "REAPER's own parameters only";
    EXPECT_EQ(api.TrackFX_AddByName(track, "VST3: Ferrulo (Quorvel)", false, 0), hosted);

    api.TrackFX_Show(track, other, 3);
    api.TrackFX_Show(track, hosted, 3);
    api.TrackFX_Show(track, hosted, 3);
    api.TrackFX_Show(track, hosted, 2);
    api.TrackFX_Show(track, hosted, 3);
    api.TrackFX_Delete(track, hosted);
    ASSERT_EQ(changes.size(), 4u);
    const bool expected[] = {true, false, true, false};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(changes[i].hostedId, 3);
        EXPECT_EQ(changes[i].floating, expected[i]) << i;
    }
    EXPECT_EQ(sim.hostedFxTrack(3), nullptr);
}
