#include "webview/PageScript.h"

namespace
{
void appendUnicodeEscape(juce::String& out, juce::juce_wchar c)
{
    out << "\\u" << juce::String::toHexString((int)c).paddedLeft('0', 4);
}

// The escape for one character, or an empty text when it stands as it is.
const char* shortEscapeFor(juce::juce_wchar c)
{
    switch (c)
    {
    case '\\':
        return "\\\\";
    case '\'':
        return "\\'";
    case '"':
        return "\\\"";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\v':
        return "\\v";
    default:
        return "";
    }
}

bool needsUnicodeEscape(juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029;
}
} // namespace

juce::String scriptStringLiteral(const juce::String& text)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() + 16);
    out << '\'';

    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (const auto* escape = shortEscapeFor(c); *escape != 0)
            out << escape;
        else if (needsUnicodeEscape(c))
            appendUnicodeEscape(out, c);
        else if (c == '/' && previous == '<')
            out << "\\/"; // "</script" can never close an enclosing script block
        else
            out += c;
        previous = c;
    }

    out << '\'';
    return out;
}
