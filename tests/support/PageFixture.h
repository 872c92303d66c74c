#pragma once

// The fixtures the native tests write for the page's tests
// (page/tests/fixtures): what the native side makes of some input, which the
// page's own code must match. A test compares its text with the file; run it
// with FERRULO_UPDATE_FIXTURES set to write the file anew.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace test_support
{
inline void expectPageFixture(const juce::String& fileName, const juce::String& text)
{
    const auto fixture = juce::File(FERRULO_PAGE_FIXTURES_DIR).getChildFile(fileName);
    if (juce::SystemStats::getEnvironmentVariable("FERRULO_UPDATE_FIXTURES", {}).isNotEmpty())
    {
        ASSERT_TRUE(fixture.replaceWithText(text, false, false, nullptr));
    }
    EXPECT_TRUE(fixture.loadFileAsString() == text)
        << "the page fixture " << fileName << " is out of date: run this test with "
        << "FERRULO_UPDATE_FIXTURES=1";
}
} // namespace test_support
