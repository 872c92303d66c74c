#include "platform/reaper/FxCatalog.h"

#include "platform/reaper/Guid.h"
#include "platform/reaper/Jsfx.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace simreaper
{
namespace
{
FxParam param(const char* name, double min, double max, double def, double step, const char* unit,
              Scale scale = Scale::Linear)
{
    FxParam p;
    p.name = name;
    p.min = min;
    p.max = max;
    p.defaultValue = def;
    p.step = step;
    p.unit = unit;
    p.scale = scale;
    p.normalized = p.toNormalized(def);
    return p;
}

FxParam styled(FxParam p, FxParam::Style style, const char* thousandUnit = "")
{
    p.style = style;
    p.thousandUnit = thousandUnit;
    return p;
}

const char* const stockEqText = "desc:3-Band EQ\n"
                                "slider1:0<-24,24,0.1>Low Gain\n"
                                "slider2:0<-24,24,0.1>Mid Gain\n"
                                "slider3:0<-24,24,0.1>High Gain\n"
                                "slider4:250<20,2000,1>Low/Mid Crossover\n"
                                "slider5:4000<1000,16000,1>Mid/High Crossover\n";

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Without the spaces and tabs at either end.
std::string trimBlanks(const std::string& s)
{
    const auto begin = s.find_first_not_of(" \t");
    const auto end = s.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : s.substr(begin, end - begin + 1);
}

// Splits "PREFIX: rest" into the upper-case prefix and the rest.
void splitPrefix(const std::string& name, std::string& prefix, std::string& rest)
{
    static const char* const prefixes[] = {"VST3", "VST2", "VST", "AU", "JS", "DX", "CLAP", "LV2"};
    const auto colon = name.find(':');
    prefix.clear();
    rest = trimBlanks(name);
    if (colon == std::string::npos)
        return;
    const std::string head = lower(trimBlanks(name.substr(0, colon)));
    for (const char* p : prefixes)
        if (head == lower(p))
        {
            prefix = p;
            rest = trimBlanks(name.substr(colon + 1));
            return;
        }
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joinPath(const std::string& folder, const std::string& relative)
{
    if (folder.empty())
        return relative;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + relative : folder + "/" + relative;
}

FxDefinition jsfxDefinition(const std::string& text, const std::string& identity,
                            const std::string& fileName)
{
    const auto parsed = parseJsfx(text);
    FxDefinition d;
    d.kind = FxKind::Jsfx;
    d.identity = identity;
    d.typeName = "JS";
    d.fileName = fileName;
    d.defaultName = "JS: " + (parsed.description.empty() ? fileName : parsed.description);
    d.params = parsed.sliders;
    d.nativeIsNormalized = false;
    d.formatsNormalized = true;
    return d;
}

std::optional<FxDefinition> jsfxFromFile(const std::string& resourcePath,
                                         const std::string& relative)
{
    if (relative.empty() || resourcePath.empty())
        return std::nullopt;
    const std::string path = joinPath(joinPath(resourcePath, "Effects"), relative);
    if (!isRegularFile(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return jsfxDefinition(text.str(), "js:" + relative, relative);
}

// The JSFX file under <resource>/Effects that REAPER lists as "JS: <description>",
// found by its description line; of several such files the first path in
// sorted order. Only regular files are read, and of each only its head, where
// the description line stands.
std::optional<FxDefinition> jsfxByDescription(const std::string& resourcePath,
                                              const std::string& description)
{
    namespace fs = std::filesystem;
    if (description.empty() || resourcePath.empty())
        return std::nullopt;
    const fs::path effects = fs::path(joinPath(resourcePath, "Effects"));
    std::error_code error;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(effects, fs::directory_options::skip_permission_denied,
                                             error),
         end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path().lexically_relative(effects).generic_string());
    std::sort(files.begin(), files.end());
    constexpr std::streamsize headBytes = 64 * 1024;
    for (const auto& relative : files)
    {
        std::ifstream in(effects / relative, std::ios::binary);
        std::string head(static_cast<size_t>(headBytes), '\0');
        in.read(head.data(), headBytes);
        head.resize(static_cast<size_t>(in.gcount()));
        if (sameName(parseJsfx(head).description, description))
            return jsfxFromFile(resourcePath, relative);
    }
    return std::nullopt;
}

std::optional<FxDefinition> stockJsfx(const std::string& name)
{
    if (sameName(name, "3-Band EQ"))
        return jsfxDefinition(stockEqText, "js:stock:3-band eq", "3-Band EQ");
    return std::nullopt;
}

std::optional<FxDefinition> pluginByName(const std::string& name)
{
    for (const auto& type : pluginTypes())
    {
        const std::string full = type.name + " (" + type.vendor + ")";
        if (!sameName(name, type.name) && !sameName(name, full))
            continue;
        FxDefinition d;
        d.kind = FxKind::Plugin;
        d.identity = "vst3:" + lower(type.name);
        d.typeName = "VST3";
        d.fileName = type.name + ".vst3";
        d.defaultName = "VST3: " + full;
        d.params = type.params;
        return d;
    }
    return std::nullopt;
}

std::optional<FxDefinition> container(const std::string& name)
{
    if (!sameName(name, "Container"))
        return std::nullopt;
    FxDefinition d;
    d.kind = FxKind::Container;
    d.identity = "container";
    d.typeName = "Container";
    d.defaultName = "Container";
    return d;
}
} // namespace

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && lower(a) == lower(b);
}

const std::vector<PluginType>& pluginTypes()
{
    static const std::vector<PluginType> types{
        {"SimFilter",
         "Simulated Audio",
         {param("Cutoff", 20.0, 20000.0, 1000.0, 0.1, "Hz", Scale::Logarithmic),
          param("Resonance", 0.0, 1.0, 0.3, 0.01, ""), param("Drive", 0.0, 24.0, 0.0, 0.1, "dB"),
          param("Mix", 0.0, 100.0, 100.0, 0.1, "%")}},
        {"SimGain",
         "Simulated Audio",
         {param("Gain", -60.0, 12.0, 0.0, 0.1, "dB"), param("Pan", -100.0, 100.0, 0.0, 1.0, "")}},
        // Displays as real plug-ins write them: a frequency and a time that
        // switch units ("999 Hz", "1.00 kHz"; "999 ms", "1.00 s"), a
        // frequency in whole hertz with its thousands grouped ("12,000 Hz")
        // and a gain with the Unicode minus ("\u22126.0 dB").
        {"SimTone",
         "Simulated Audio",
         {styled(param("Frequency", 20.0, 20000.0, 1000.0, 0.0, "Hz", Scale::Logarithmic),
                 FxParam::Style::threeDigits, "kHz"),
          styled(param("Center", 20.0, 20000.0, 1050.0, 1.0, "Hz", Scale::Logarithmic),
                 FxParam::Style::groupedWhole),
          styled(param("Release", 0.1, 10000.0, 250.0, 0.0, "ms", Scale::Logarithmic),
                 FxParam::Style::threeDigits, "s"),
          styled(param("Level", -48.0, 12.0, 0.0, 0.1, "dB"), FxParam::Style::unicodeMinus)}},
        // A third party's names as they come: quotes, backslashes, line
        // breaks, U+2028 and markup.
        {"SimOddNames",
         "Odd \"Quotes\" 'n' \\Back\\slash\nLine\u2028Sep </script><script>window.__oddNames = "
         "1</script>",
         {param("Cut\"off' \\ </script><img src=x onerror=\"window.__oddNames = 2\">", 0.0, 1.0,
                0.5, 0.01, ""),
          param("Line 1\nLine 2\u2028Line 3 \\\" ${window.__oddNames = 3}", 0.0, 1.0, 0.25, 0.01,
                "")}},
    };
    return types;
}

std::optional<FxDefinition> resolveFxName(const std::string& resourcePath, const std::string& name)
{
    std::string prefix, rest;
    splitPrefix(name, prefix, rest);
    if (rest.empty())
        return std::nullopt;
    if (prefix == "JS")
    {
        if (auto fromFile = jsfxFromFile(resourcePath, rest))
            return fromFile;
        if (auto js = stockJsfx(rest))
            return js;
        return jsfxByDescription(resourcePath, rest);
    }
    if (prefix == "VST3" || prefix == "VST")
        return pluginByName(rest);
    if (!prefix.empty())
        return std::nullopt;
    if (auto c = container(rest))
        return c;
    if (auto js = stockJsfx(rest))
        return js;
    if (auto plugin = pluginByName(rest))
        return plugin;
    return jsfxByDescription(resourcePath, rest);
}

void instantiateFx(Fx& fx, const FxDefinition& d, const std::string& addedAs)
{
    fx.guid = makeGuid();
    fx.kind = d.kind;
    fx.identity = d.identity;
    fx.addedAs = addedAs;
    fx.defaultName = d.defaultName;
    fx.typeName = d.typeName;
    fx.fileName = d.fileName;
    fx.nativeIsNormalized = d.nativeIsNormalized;
    fx.formatsNormalized = d.formatsNormalized;
    fx.params = d.params;
    fx.ownParamCount = static_cast<int>(d.params.size());
    FxParam bypass;
    bypass.name = "Bypass";
    bypass.labels = {"Off", "On"};
    bypass.step = 1.0;
    FxParam wet;
    wet.name = "Wet";
    wet.defaultValue = 1.0;
    wet.normalized = 1.0;
    FxParam delta;
    delta.name = "Delta";
    delta.labels = {"Off", "On"};
    delta.step = 1.0;
    for (const auto& p : {bypass, wet, delta})
        fx.params.push_back(p);
}
} // namespace simreaper
