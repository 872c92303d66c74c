#include "platform/vst3host/PluginModule.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace vst3host
{
namespace
{
using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*)();

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string text(const char* chars, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && chars[n] != '\0')
        ++n;
    return std::string(chars, n);
}

std::u16string text16(const Steinberg::char16* chars, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && chars[n] != 0)
        ++n;
    return std::u16string(reinterpret_cast<const char16_t*>(chars), n);
}

ClassInfo readClass(Steinberg::IPluginFactory* factory, int32 index)
{
    ClassInfo info;
    Steinberg::PClassInfo basic{};
    factory->getClassInfo(index, &basic);
    std::copy(std::begin(basic.cid), std::end(basic.cid), info.cid.begin());
    info.cardinality = basic.cardinality;
    info.category = text(basic.category, sizeof(basic.category));
    info.name = text(basic.name, sizeof(basic.name));

    Steinberg::IPluginFactory2* factory2 = nullptr;
    if (factory->queryInterface(Steinberg::IPluginFactory2_iid,
                                reinterpret_cast<void**>(&factory2)) == Steinberg::kResultOk)
    {
        Steinberg::PClassInfo2 extended{};
        if (factory2->getClassInfo2(index, &extended) == Steinberg::kResultOk)
        {
            info.hasExtendedInfo = true;
            info.classFlags = extended.classFlags;
            info.subCategories = text(extended.subCategories, sizeof(extended.subCategories));
            info.vendor = text(extended.vendor, sizeof(extended.vendor));
            info.version = text(extended.version, sizeof(extended.version));
            info.sdkVersion = text(extended.sdkVersion, sizeof(extended.sdkVersion));
        }
        factory2->release();
    }

    Steinberg::IPluginFactory3* factory3 = nullptr;
    if (factory->queryInterface(Steinberg::IPluginFactory3_iid,
                                reinterpret_cast<void**>(&factory3)) == Steinberg::kResultOk)
    {
        Steinberg::PClassInfoW wide{};
        if (factory3->getClassInfoUnicode(index, &wide) == Steinberg::kResultOk)
        {
            info.hasUnicodeInfo = true;
            info.unicodeName = text16(wide.name, Steinberg::PClassInfo::kNameSize);
            info.unicodeVendor = text16(wide.vendor, Steinberg::PClassInfo2::kVendorSize);
            info.unicodeVersion = text16(wide.version, Steinberg::PClassInfo2::kVersionSize);
            info.unicodeSdkVersion = text16(wide.sdkVersion, Steinberg::PClassInfo2::kVersionSize);
        }
        factory3->release();
    }
    return info;
}
} // namespace

std::string moduleLibraryPath(const std::string& bundlePath)
{
    if (!isDirectory(bundlePath))
        return bundlePath;
    char resolved[PATH_MAX];
    std::string bundle =
        ::realpath(bundlePath.c_str(), resolved) != nullptr ? resolved : bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<PluginModule> PluginModule::load(const std::string& bundlePath, std::string& error)
{
    const std::string path = moduleLibraryPath(bundlePath);
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = "cannot open " + path + ": " + ::dlerror();
        return nullptr;
    }
    std::unique_ptr<PluginModule> module(new PluginModule());
    module->library = library;

    auto entry = reinterpret_cast<ModuleEntryFunction>(::dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryFunction>(::dlsym(library, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        error = path + " lacks ModuleEntry or GetPluginFactory";
        return nullptr;
    }
    if (!entry(library))
    {
        error = "ModuleEntry of " + path + " failed";
        return nullptr;
    }
    module->entered = true;
    module->pluginFactory = Ref<Steinberg::IPluginFactory>(getFactory());
    if (!module->pluginFactory)
    {
        error = "GetPluginFactory of " + path + " returned nothing";
        return nullptr;
    }
    for (int32 i = 0; i < module->pluginFactory->countClasses(); ++i)
        module->classList.push_back(readClass(module->pluginFactory.get(), i));
    return module;
}

PluginModule::~PluginModule()
{
    pluginFactory.reset();
    if (library == nullptr)
        return;
    if (entered)
        if (auto exit = reinterpret_cast<ModuleExitFunction>(::dlsym(library, "ModuleExit")))
            exit();
    ::dlclose(library);
}

FactoryInfo PluginModule::factoryInfo() const
{
    Steinberg::PFactoryInfo info{};
    pluginFactory->getFactoryInfo(&info);
    return {text(info.vendor, sizeof(info.vendor)), text(info.url, sizeof(info.url)),
            text(info.email, sizeof(info.email)), info.flags};
}

std::vector<ClassInfo> PluginModule::classes() const
{
    return classList;
}

const ClassInfo* PluginModule::findClass(const std::string& category) const
{
    for (const auto& c : classList)
        if (c.category == category)
            return &c;
    return nullptr;
}
} // namespace vst3host
