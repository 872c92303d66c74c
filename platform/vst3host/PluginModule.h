#pragma once

// A loaded VST3 module (a ".vst3" bundle): its shared library, entry points
// and plug-in factory, with what the factory says about itself.

#include "platform/vst3host/Vst3.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vst3host
{
struct FactoryInfo
{
    std::string vendor;
    std::string url;
    std::string email;
    int32 flags = 0;
};

struct ClassInfo
{
    std::array<char, 16> cid{};
    int32 cardinality = 0;
    std::string category;
    std::string name;
    // From the factory's second and third class records (empty when absent).
    bool hasExtendedInfo = false;
    uint32 classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    bool hasUnicodeInfo = false;
    std::u16string unicodeName;
    std::u16string unicodeVendor;
    std::u16string unicodeVersion;
    std::u16string unicodeSdkVersion;
};

class PluginModule
{
public:
    // Loads the bundle (or a module's shared library directly); null with a
    // reason in `error` when it cannot.
    static std::unique_ptr<PluginModule> load(const std::string& bundlePath, std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory.get(); }
    FactoryInfo factoryInfo() const;
    std::vector<ClassInfo> classes() const;

    // The first class of the given category (e.g. kVstAudioEffectClass), or null.
    const ClassInfo* findClass(const std::string& category) const;

private:
    PluginModule() = default;

    void* library = nullptr;
    bool entered = false;
    Ref<Steinberg::IPluginFactory> pluginFactory;
    std::vector<ClassInfo> classList;
};

// The shared library inside a bundle: <bundle>/Contents/x86_64-linux/<name>.so.
std::string moduleLibraryPath(const std::string& bundlePath);
} // namespace vst3host
