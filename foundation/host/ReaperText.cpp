#include "foundation/host/ReaperText.h"

#include <cstring>
#include <string>

juce::String textFromReaper(const char* text)
{
    if (text == nullptr)
        return {};
    const juce::CharPointer_UTF8 start(text);
    const auto length = std::strlen(text);
    // The decoded characters need at least as many bytes as the text holds:
    // the byte-for-byte copy fits.
    if (juce::CharPointer_UTF8::getBytesRequiredFor(start) >= length)
        return juce::String::fromUTF8(text);
    // Fewer: decoded and written again one character at a time, at most one
    // character a byte.
    return juce::String(start, length);
}

juce::String textFromReaperBuffer(const char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return {};
    const auto length = ::strnlen(buffer, size - 1);
    if (buffer[length] == '\0')
        return textFromReaper(buffer);
    return textFromReaper(std::string(buffer, length).c_str());
}
