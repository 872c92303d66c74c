#include "webview/PageScript.h"

#include <string>

namespace
{
// The literal is built as UTF-8 bytes: appending to a juce::String measures
// the whole string each time, which made long batches quadratic.
void appendUnicodeEscape(std::string& out, juce::juce_wchar c)
{
    out += "\\u";
    out += juce::String::toHexString((int)c).paddedLeft('0', 4).toStdString();
}

void appendCharacter(std::string& out, juce::juce_wchar c)
{
    char bytes[8] = {};
    juce::CharPointer_UTF8 writer(bytes);
    writer.write(c);
    out.append(bytes, juce::CharPointer_UTF8::getBytesRequiredFor(c));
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
    std::string out;
    out.reserve(text.getNumBytesAsUTF8() + 16);
    out += '\'';

    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (const auto* escape = shortEscapeFor(c); *escape != 0)
            out += escape;
        else if (needsUnicodeEscape(c))
            appendUnicodeEscape(out, c);
        else if (c == '/' && previous == '<')
            out += "\\/"; // "</script" can never close an enclosing script block
        else
            appendCharacter(out, c);
        previous = c;
    }

    out += '\'';
    return juce::String::fromUTF8(out.data(), (int)out.size());
}
