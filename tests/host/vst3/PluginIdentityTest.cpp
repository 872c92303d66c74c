#include "platform/vst3host/Vst3Host.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// A class id from the four words of the SDK's FUID, in this platform's byte
// order (most significant byte first on Linux).
std::array<char, 16> classId(std::uint32_t a, std::uint32_t b, const char* c, const char* d)
{
    std::array<char, 16> id{};
    for (int i = 0; i < 4; ++i)
    {
        id[static_cast<size_t>(i)] = static_cast<char>(a >> (24 - 8 * i));
        id[static_cast<size_t>(4 + i)] = static_cast<char>(b >> (24 - 8 * i));
        id[static_cast<size_t>(8 + i)] = c[i];
        id[static_cast<size_t>(12 + i)] = d[i];
    }
    return id;
}
} // namespace

TEST(PluginIdentity, FactoryAnswersTheProductsIdentity)
{
    vst3host::Vst3Host host;
    std::string error;
    auto module = host.loadModule(FERRULO_VST3_BUNDLE, error);
    ASSERT_NE(module, nullptr) << error;

    const auto factory = module->factoryInfo();
    EXPECT_EQ(factory.vendor, "Quorvel");
    EXPECT_EQ(factory.url, "");
    EXPECT_EQ(factory.email, "");
    EXPECT_EQ(factory.flags, Steinberg::PFactoryInfo::kUnicode);

    const auto classes = module->classes();
    ASSERT_EQ(classes.size(), 2u);
    struct Expected
    {
        const char* category;
        std::array<char, 16> cid;
    };
    const Expected expected[] = {
        {kVstAudioEffectClass, classId(0xABCDEF01, 0x9182FAEB, "QRVL", "Pfru")},
        {kVstComponentControllerClass, classId(0xABCDEF01, 0x1234ABCD, "QRVL", "Pfru")},
    };
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const auto& c = classes[i];
        EXPECT_EQ(c.category, expected[i].category);
        EXPECT_EQ(c.cid, expected[i].cid);
        EXPECT_EQ(c.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_EQ(c.name, "Ferrulo");
        ASSERT_TRUE(c.hasExtendedInfo);
        EXPECT_EQ(c.classFlags, 0u);
        EXPECT_EQ(c.subCategories, "Fx");
        EXPECT_EQ(c.vendor, "Quorvel");
        EXPECT_EQ(c.version, "1.0.15");
        EXPECT_EQ(c.sdkVersion.rfind("VST 3.", 0), 0u) << c.sdkVersion;
        ASSERT_TRUE(c.hasUnicodeInfo);
        EXPECT_EQ(c.unicodeName, u"Ferrulo");
        EXPECT_EQ(c.unicodeVendor, u"Quorvel");
        EXPECT_EQ(c.unicodeVersion, u"1.0.15");
        EXPECT_EQ(std::string(c.unicodeSdkVersion.begin(), c.unicodeSdkVersion.end()),
                  c.sdkVersion);
    }
}
