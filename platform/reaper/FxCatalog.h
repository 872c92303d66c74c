#pragma once

// The effects the simulated REAPER can instantiate by name: a small fixed set
// of plug-in types with fixed parameter lists (for tests and demos), the
// stock "3-Band EQ" JSFX, JSFX files under <resource>/Effects, and FX
// containers.

#include "platform/reaper/Model.h"

#include <optional>
#include <string>
#include <vector>

namespace simreaper
{
struct FxDefinition
{
    FxKind kind = FxKind::Plugin;
    std::string identity;
    std::string defaultName;
    std::string typeName;
    std::string fileName;
    std::vector<FxParam> params; // the effect's own
    bool nativeIsNormalized = true;
    bool formatsNormalized = true;
};

struct PluginType
{
    std::string name;
    std::string vendor;
    std::vector<FxParam> params;
};

// The fixed plug-in types, e.g. "VST3: SimFilter (Simulated Audio)". Their
// names carry neither the plug-in's product name nor its maker's, which the
// plug-in recognises its own effects by, as no other vendor's would.
// "SimOddNames" reports a vendor and parameter names with quotes,
// backslashes, line breaks, U+2028 and markup, as a third party may.
const std::vector<PluginType>& pluginTypes();

// What an FX name resolves to, following TrackFX_AddByName's rules: an
// optional type prefix ("VST3:", "VST:", "JS:", ...), "JS:" names being file
// paths relative to <resource>/Effects. The name an effect is listed under
// ("JS: Demo Tremolo", "VST3: SimGain (Simulated Audio)"), with or without its
// type prefix, finds it too, so that a name read from an effect adds that
// effect again; a path comes before a JSFX's description. Nothing when no
// such effect exists.
std::optional<FxDefinition> resolveFxName(const std::string& resourcePath, const std::string& name);

// Fills a new FX from its definition: parameters at their defaults followed
// by REAPER's own Bypass, Wet and Delta.
void instantiateFx(Fx& fx, const FxDefinition& definition, const std::string& addedAs);

// Case-insensitive equality of two names.
bool sameName(const std::string& a, const std::string& b);
} // namespace simreaper
