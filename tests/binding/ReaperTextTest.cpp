// Reading REAPER's texts: malformed UTF-8 decoded within its own bytes, and
// a buffer read no further than its size. Every buffer here is a heap block
// of its exact size, so that a sanitizer build sees any access beyond it.

#include "foundation/host/ReaperText.h"
#include "support/MalformedUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string bytesOf(const juce::String& text)
{
    return text.toRawUTF8();
}

// `bytes` followed by `tail` in a buffer of exactly `size` bytes.
std::vector<char> bufferOf(const std::string& bytes, const std::string& tail, size_t size)
{
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.insert(buffer.end(), tail.begin(), tail.end());
    buffer.resize(size, '\0');
    return buffer;
}
} // namespace

TEST(ReaperText, EachTextIsReadWithinItsOwnBytes)
{
    for (const auto& c : reaperTextCases())
    {
        SCOPED_TRACE(c.text);
        const auto roomy = bufferOf(c.bytes, "", 256);
        const auto exact = bufferOf(c.bytes, "", c.bytes.size() + 1);
        EXPECT_EQ(bytesOf(textFromReaperBuffer(roomy.data(), roomy.size())), c.text);
        EXPECT_EQ(bytesOf(textFromReaperBuffer(exact.data(), exact.size())), c.text);
        EXPECT_EQ(bytesOf(textFromReaper(exact.data())), c.text);
    }
}

TEST(ReaperText, ABufferFilledToItsLastByteEndsBeforeIt)
{
    // No zero byte anywhere: the text is the first size - 1 bytes.
    for (const auto& c : reaperTextCases())
    {
        SCOPED_TRACE(c.text);
        const auto full = bufferOf(c.bytes, "xy", c.bytes.size() + 1);
        EXPECT_EQ(bytesOf(textFromReaperBuffer(full.data(), full.size())), c.text);
    }
    const auto one = bufferOf("A", "", 1);
    EXPECT_EQ(textFromReaperBuffer(one.data(), one.size()), "");
}

TEST(ReaperText, NothingToReadIsEmpty)
{
    const char text[] = "Cutoff";
    EXPECT_EQ(textFromReaperBuffer(nullptr, 16), "");
    EXPECT_EQ(textFromReaperBuffer(text, 0), "");
    EXPECT_EQ(textFromReaper(nullptr), "");
}
