#include "platform/host/DemoProject.h"

#include "platform/reaper/Guid.h"
#include "platform/vst3host/StateBlob.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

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

// A node id as the plug-in makes them: a kind prefix and 32 hexadecimal digits.
std::string newId(const char* prefix)
{
    static std::mt19937_64 random{std::random_device{}()};
    char digits[33];
    std::snprintf(digits, sizeof digits, "%016llx%016llx", (unsigned long long)random(),
                  (unsigned long long)random());
    return prefix + std::string(digits);
}

std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text)
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    return out;
}

std::string attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + xmlEscaped(value) + "\"";
}

std::string attr(const char* name, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return attr(name, std::string(text));
}

struct Target
{
    MediaTrack* track;
    int trackIndex;
    int fx;
    int param;
    double depth;
    // The link node's place; its knob stands one node to its right.
    int x, y;
};

// One node's width on the canvas: the plug-in stores every position on a
// grid of this step.
constexpr int gridStep = 200;
// Pixels between the canvas's top-left corner and the view's.
constexpr int viewMargin = 40;

class DemoState
{
public:
    explicit DemoState(simreaper::SimulatedReaper& project) : reaper(project) {}

    std::string xml(MediaTrack* slotTrack, const std::vector<Target>& macroTargets,
                    const std::vector<Target>& lfoTargets)
    {
        const auto node = [&](const std::string& id)
        { return attr("id", id) + attr("theme", "cyberpunk") + attr("selected_slot", slotId); };
        std::string macro = "<Macro1" + node(newId("macro-")) + attr("Text", "Macro 1") +
                            attr("Value", 0.4) + attr("Color", "FFFFFFFF") + attr("X", 0) +
                            attr("Y", 0) + attr("showModArcs", 1) + ">";
        for (const auto& target : macroTargets)
            macro += linkEntry(target);
        macro += "</Macro1>";

        std::string lfo = "<LFO1" + node(newId("lfo-")) + attr("Text", "LFO 1") +
                          attr("Value", 0.5) + attr("X", 0) + attr("Y", gridStep) +
                          attr("showModArcs", 1) + ">" + lfoProps();
        for (const auto& target : lfoTargets)
            lfo += linkEntry(target);
        lfo += "</LFO1>";

        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ferrulo" +
                          attr("selected_slot", slotId) + attr("Width", 1300) +
                          attr("MaxWidth", 1300) + attr("Height", 800) + attr("MaxHeight", 800) +
                          attr("theme", "cyberpunk") + attr("edgesOnTop", 0) + "><Params>" + knobs +
                          "</Params><Macros" + attr("Assign", -1) + ">" + macro + lfo +
                          "</Macros><Comments/><Slots><Slot1" + attr("id", slotId) +
                          attr("Name", "Slot1") + attr("theme", "cyberpunk") +
                          // The view keeps a margin above and left of the
                          // nodes at the canvas's origin.
                          attr("Zoom", 1) + attr("PanX", viewMargin) + attr("PanY", viewMargin) +
                          attr("TrackGUID", simreaper::guidBytesText(trackGuid(slotTrack))) +
                          "/></Slots></Ferrulo>";
        return xml;
    }

private:
    // A knob for the target, and the link entry toward it from its source.
    std::string linkEntry(const Target& target)
    {
        const std::string type = "Param" + std::to_string(++knobCount);
        char fxName[256] = {}, paramName[256] = {};
        fxNameOf(target.track, target.fx, fxName, sizeof fxName);
        paramNameOf(target.track, target.fx, target.param, paramName, sizeof paramName);
        knobs += "<" + type + attr("id", newId("knob-")) + attr("theme", "cyberpunk") +
                 attr("Name", fxName) + attr("Text", paramName) + attr("Track", target.trackIndex) +
                 attr("FX", target.fx) + attr("Param", target.param) +
                 attr("BaseValue", normalized(target.track, target.fx, target.param)) +
                 attr("X", target.x + gridStep) + attr("Y", target.y) + attr("showModArcs", 1) +
                 attr("selected_slot", slotId) + "/>";
        return "<" + type + attr("id", newId("control-")) + attr("theme", "cyberpunk") +
               attr("selected_slot", slotId) + attr("Text", paramName) +
               attr("ModDepth", target.depth) + attr("Skew", 0.5) + attr("Direction", 0) +
               attr("Bypass", 0) + attr("Bipolar", 0) + attr("X", target.x) + attr("Y", target.y) +
               "/>";
    }

    // A free-running LFO at about 1 Hz over the editor's default curve.
    static std::string lfoProps()
    {
        static const double curve[][3] = {{0.0, 0.5, 0.62},
                                          {0.25, 1.0, 0.38},
                                          {0.5, 0.5, 0.62},
                                          {0.75, 0.0, 0.38},
                                          {1.0, 0.5, 0.62}};
        std::string props = "<Props" + attr("rate", "Bar") + attr("mode", "FREE") +
                            attr("snap", 0) + attr("drawMode", "GATE") + attr("gridX", "4") +
                            attr("gridY", "4") + attr("freeRate", 0.5) + attr("morphValue", 0.5) +
                            attr("triggerGate", 0) + attr("triggerRetrig", 0) +
                            attr("triggerPlay", 1) + attr("oneshot", 0) + attr("showAnchors", 1) +
                            attr("randomY", 0) + ">";
        for (int i = 0; i < 5; ++i)
            props += "<Anchor" + std::to_string(i) + attr("x", curve[i][0]) +
                     attr("y", curve[i][1]) + attr("tension", curve[i][2]) + "/>";
        return props + "</Props>";
    }

    simreaper::SimulatedReaper& reaper;
    const std::string slotId = newId("slot-");
    std::string knobs;
    int knobCount = 0;
    ::reaper::fn::TrackFX_GetFXName fxNameOf =
        reaper.function<::reaper::fn::TrackFX_GetFXName>("TrackFX_GetFXName");
    ::reaper::fn::TrackFX_GetParamName paramNameOf =
        reaper.function<::reaper::fn::TrackFX_GetParamName>("TrackFX_GetParamName");
    ::reaper::fn::TrackFX_GetParamNormalized normalized =
        reaper.function<::reaper::fn::TrackFX_GetParamNormalized>("TrackFX_GetParamNormalized");
    ::reaper::fn::GetTrackGUID trackGuid =
        reaper.function<::reaper::fn::GetTrackGUID>("GetTrackGUID");
};

} // namespace

DemoProject buildDemoProject(simreaper::SimulatedReaper& reaper, const std::string& resourcePath,
                             const std::string& pluginDisplayName, int hostedId, bool withGraph)
{
    writeDemoJsfx(resourcePath);
    reaper.setProjectPath(reaper.currentProject(),
                          (std::filesystem::path(resourcePath) / "Demo.RPP").string());
    auto addByName = reaper.function<::reaper::fn::TrackFX_AddByName>("TrackFX_AddByName");

    DemoProject demo;
    demo.hostTrack = reaper.addTrack("Ferrulo");
    demo.hostedFx = reaper.addHostedFx(demo.hostTrack, pluginDisplayName, hostedId);
    MediaTrack* slotTrack = withGraph ? reaper.addTrack("Slot1") : nullptr;
    const int firstTrack = withGraph ? 2 : 1;

    MediaTrack* pad = reaper.addTrack("Pad");
    addByName(pad, "SimFilter", false, -1);
    MediaTrack* drums = reaper.addTrack("Drums");
    addByName(drums, "SimGain", false, -1);
    addByName(drums, "3-Band EQ", false, -1);
    MediaTrack* bass = reaper.addTrack("Bass");
    addByName(bass, "JS:Demo/tremolo.jsfx", false, -1);
    // Last, so that the tracks before it keep their places: an effect whose
    // displays switch units and group digits, to type values into.
    MediaTrack* tone = reaper.addTrack("Tone");
    addByName(tone, "SimTone", false, -1);

    if (withGraph)
    {
        DemoState state(reaper);
        // Macro 1 at the top left with LFO 1 below it, each link node to the
        // right of its source and its knob beside it; on the grid, as the
        // plug-in stores positions.
        const auto xml = state.xml(slotTrack, {{pad, firstTrack, 0, 0, 0.5, 400, 0}},
                                   {{drums, firstTrack + 1, 0, 1, 0.4, 800, 200},
                                    {bass, firstTrack + 2, 0, 1, 0.4, 800, 400}});
        demo.pluginState = vst3host::stateBlobOf(xml);
    }
    return demo;
}

} // namespace ferrulohost
