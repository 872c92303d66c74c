#include "platform/host/DemoProject.h"

#include <filesystem>
#include <fstream>

namespace ferrulohost
{
namespace
{
const char* const tremoloJsfx = "desc:Demo Tremolo\n"
                                "slider1:4<0.1,20,0.1>Rate (Hz)\n"
                                "slider2:50<0,100,1>Depth (%)\n"
                                "slider3:0<0,2,1{Sine,Square,Triangle}>Shape\n"
                                "@sample\n"
                                "spl0 = spl0; spl1 = spl1;\n";

void writeDemoJsfx(const std::string& resourcePath)
{
    const auto folder = std::filesystem::path(resourcePath) / "Effects" / "Demo";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "tremolo.jsfx") << tremoloJsfx;
}
} // namespace

DemoProject buildDemoProject(simreaper::SimulatedReaper& reaper, const std::string& resourcePath,
                             const std::string& pluginDisplayName, int hostedId)
{
    writeDemoJsfx(resourcePath);
    auto addByName = reaper.function<::reaper::fn::TrackFX_AddByName>("TrackFX_AddByName");

    DemoProject demo;
    demo.hostTrack = reaper.addTrack("Ferrulo");
    demo.hostedFx = reaper.addHostedFx(demo.hostTrack, pluginDisplayName, hostedId);

    MediaTrack* pad = reaper.addTrack("Pad");
    addByName(pad, "SimFilter", false, -1);
    MediaTrack* drums = reaper.addTrack("Drums");
    addByName(drums, "SimGain", false, -1);
    addByName(drums, "3-Band EQ", false, -1);
    MediaTrack* bass = reaper.addTrack("Bass");
    addByName(bass, "JS:Demo/tremolo.jsfx", false, -1);
    return demo;
}
} // namespace ferrulohost
