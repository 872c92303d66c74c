/*
 * Checks how a request path becomes the bytes and MIME type sent to the page, and how a stream is
 * read into a vector. Expected bytes come straight from the embedded binary data, so the path
 * lookup is compared with the resource itself. A path that matches no resource gets the page
 * instead of an error, which is why the path test can demand a value for each row.
 */
#include "pagechannel/host/ResourceProvider.h"

#include "pagechannel/host/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
std::vector<std::byte> embedded(const char* name)
{
    int size = 0;
    // The call fills in size. For an unknown name the generated lookup returns null with size 0,
    // which would make an empty vector here.
    const auto* data = BinaryData::getNamedResource(name, size);
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    return {bytes, bytes + size};
}

// Claims more bytes than it gives.
class ShortStream : public juce::InputStream
{
public:
    juce::int64 getTotalLength() override { return 10; }
    bool isExhausted() override { return given >= 4; }
    int read(void* dest, int) override
    {
        // Returning 0 signals that nothing more will come, although getTotalLength still promises
        // 10 bytes.
        if (given >= 4)
            return 0;
        // The requested length is ignored, so the destination must have room for at least 4 bytes.
        std::memset(dest, 7, 4);
        given = 4;
        return 4;
    }
    juce::int64 getPosition() override { return given; }
    bool setPosition(juce::int64 p) override
    {
        given = (int)p;
        return true;
    }

private:
    int given = 0;
};
} // namespace

TEST(ResourceProvider, AnswersEveryPathWithAResourceOrThePage)
{
    struct Case
    {
        const char* path;
        const char* resource;
        const char* mimeType;
    };
    // The query is cut at the first question mark, so in "/?/Ferrulo.png" the file name belongs to
    // the query and the page is returned. Names are case-sensitive, hence "/Ferrulo.PNG" also
    // falls back. A fallback carries the page's own type: "/a.min.js" answers text/html, not
    // JavaScript. A space and an underscore in a file name lead to the same resource.
    const Case cases[] = {
        {"/", EmbeddedResources::page, "text/html"},
        {"/index.html", EmbeddedResources::page, "text/html"},
        {"/index.html?x=1", EmbeddedResources::page, "text/html"},
        {"/vite.svg", EmbeddedResources::page, "text/html"},
        {"", EmbeddedResources::page, "text/html"},
        {"index.html", EmbeddedResources::page, "text/html"},
        {"/?/Ferrulo.png", EmbeddedResources::page, "text/html"},
        {"/Ferrulo.PNG", EmbeddedResources::page, "text/html"},
        {"/a.min.js", EmbeddedResources::page, "text/html"},
        {"/Ferrulo.png", EmbeddedResources::productLogo, "image/png"},
        {"/Ferrulo.png?v=2", EmbeddedResources::productLogo, "image/png"},
        {"/Quorvel_White.png", EmbeddedResources::makerLogo, "image/png"},
        {"x/Quorvel White.png", EmbeddedResources::makerLogo, "image/png"},
        // Found by name, but without an extension there is no type.
        {"/Ferrulo-png", EmbeddedResources::productLogo, ""},
    };
    for (const auto& c : cases)
    {
        const auto resource = getResource(c.path);
        ASSERT_TRUE(resource.has_value()) << c.path;
        EXPECT_TRUE(resource->data == embedded(c.resource)) << c.path;
        EXPECT_EQ(resource->mimeType, c.mimeType) << c.path;
    }
}

TEST(ResourceProvider, MimeTypesAreLookedUpInLowerCase)
{
    // The argument is the bare extension after the last dot. "min.js" is therefore unknown, and
    // unknown extensions give an empty type.
    const std::pair<const char*, const char*> cases[] = {
        {"html", "text/html"},
        {"HTM", "text/html"},
        {"PNG", "image/png"},
        {"js", "text/javascript"},
        {"Json", "application/json"},
        {"map", "application/json"},
        {"ico", "image/vnd.microsoft.icon"},
        {"woff2", "font/woff2"},
        {"svg", "image/svg+xml"},
        {"min.js", ""},
        {"", ""},
        {"exe", ""},
    };
    for (const auto& [extension, type] : cases)
        EXPECT_EQ(getMimeForExtension(extension), type) << extension;
}

TEST(ResourceProvider, StreamToVectorReadsFromTheStartAndZeroFillsAShortStream)
{
    // The false argument makes the stream refer to the literal without copying it, which works
    // because a literal outlives the stream.
    juce::MemoryInputStream memory("abcdef", 6, false);
    // Starting at position 4 shows that the reader rewinds first; otherwise only "ef" could be
    // read.
    memory.setPosition(4);
    const auto whole = streamToVector(memory);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(std::memcmp(whole.data(), "abcdef", 6), 0);

    ShortStream shortStream;
    // The vector takes its size from the announced 10 bytes; indexes 0 to 3 hold the 7s and 4 to 9
    // stay zero.
    const auto padded = streamToVector(shortStream);
    ASSERT_EQ(padded.size(), 10u);
    EXPECT_EQ(padded[3], std::byte{7});
    EXPECT_EQ(padded[4], std::byte{0});
    EXPECT_EQ(padded[9], std::byte{0});
}
