/*
 * Fetches the embedded page and logos by resource name and checks the bytes that come back. A
 * lookup answers with a pointer and writes the size through its second argument; an unknown name
 * gives null and size 0. The logo test runs isPng before it reads width and height, because that
 * check makes sure the header is long enough.
 */
#include "pagechannel/host/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
int pngWidth(const char* data)
{
    // Unsigned bytes keep the upper half of their range positive. PNG stores the width with the
    // highest byte first: 1500 is 0, 0, 5, 220, and 5 * 256 + 220 gives 1500 back.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
}

int pngHeight(const char* data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23];
}

bool isPng(const char* data, int size)
{
    return size > 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}
} // namespace

TEST(EmbeddedResources, ThePageIsOneHtmlDocumentFollowedByAZeroByte)
{
    int size = -1;
    const auto* page = BinaryData::getNamedResource(EmbeddedResources::page, size);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(size, 1000);
    EXPECT_EQ(std::string(page, 15), "<!doctype html>");
    // The zero byte lies one past the reported size and is not counted in it.
    EXPECT_EQ(page[size], '\0');
    // Self-contained: scripts and styles inline, nothing loaded from a file.
    const std::string text(page, (size_t)size);
    EXPECT_NE(text.find("<script type=\"module\""), std::string::npos);
    EXPECT_EQ(text.find("<script type=\"module\" crossorigin src="), std::string::npos);
    EXPECT_EQ(text.find("<link rel=\"stylesheet\""), std::string::npos);
    EXPECT_NE(text.find("<style"), std::string::npos);
    EXPECT_NE(text.find("<div id=\"root\"></div>"), std::string::npos);
}

TEST(EmbeddedResources, TheLogosArePngImagesOfTheirSizes)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    for (const auto& c : {Case{EmbeddedResources::productLogo, 205, 87},
                          Case{EmbeddedResources::makerLogo, 1500, 1500}})
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource(c.name, size);
        ASSERT_NE(data, nullptr) << c.name;
        ASSERT_TRUE(isPng(data, size)) << c.name;
        EXPECT_EQ(pngWidth(data), c.width) << c.name;
        EXPECT_EQ(pngHeight(data), c.height) << c.name;
    }
}

TEST(EmbeddedResources, UnknownNullAndEmptyNamesAnswerNothing)
{
    for (const char* name : {(const char*)nullptr, "", "index.html", "Index_html", "nope"})
    {
        int size = 123;
        EXPECT_EQ(BinaryData::getNamedResource(name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ(size, 0) << (name ? name : "null");
    }
}

TEST(EmbeddedResources, LookupComparesTheNameHashOnly)
{
    // h = 31h + c: one more in a character and 31 less in the next keep h.
    int pageSize = 0, twinSize = 0;
    const auto* page = BinaryData::getNamedResource("index_html", pageSize);
    // Going from m to n adds 1 * 31 and from l (108) to M (77) takes 31 away, so the hashes agree
    // and the page is returned for a name it does not have.
    const auto* twin = BinaryData::getNamedResource("index_htnM", twinSize);
    EXPECT_EQ(twin, page);
    EXPECT_EQ(twinSize, pageSize);
}
