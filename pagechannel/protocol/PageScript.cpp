#include "pagechannel/protocol/PageScript.h"

#include <array>

namespace
{
// The literal is built as UTF-8 bytes, and runs of bytes that stand as they
// are (by far the most of any text) are copied in one piece. Every byte of a
// multi-byte character is 0x80 or above, so the ASCII checks below never
// match inside one.
constexpr unsigned char separatorLead = 0xe2; // U+2028 and U+2029 start with it

constexpr std::array<bool, 256> makeSpecialBytes()
{
    std::array<bool, 256> special{};
    for (int b = 0; b < 0x20; ++b)
        special[(size_t)b] = true;
    for (const int b : {(int)'\\', (int)'\'', (int)'"', (int)'/', 0x7f, (int)separatorLead})
        special[(size_t)b] = true;
    return special;
}

constexpr auto specialBytes = makeSpecialBytes();

void appendUnicodeEscape(std::string& out, unsigned int c)
{
    static constexpr char hex[] = "0123456789abcdef";
    const char escape[] = {
        '\\', 'u', hex[(c >> 12) & 0xf], hex[(c >> 8) & 0xf], hex[(c >> 4) & 0xf], hex[c & 0xf]};
    out.append(escape, sizeof(escape));
}

// The escape for one ASCII character, or an empty text when it has none.
const char* shortEscapeFor(char c)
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

// The line and paragraph separators end a line in older engines even inside
// a string literal.
bool isLineSeparatorAt(std::string_view text, size_t i)
{
    return i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80 &&
           ((unsigned char)text[i + 2] == 0xa8 || (unsigned char)text[i + 2] == 0xa9);
}

// Appends the escaped form of the special byte at `i` and returns how many
// bytes of the text it stood for.
size_t appendSpecial(std::string& out, std::string_view text, size_t i)
{
    const auto c = text[i];
    if ((unsigned char)c == separatorLead)
    {
        if (!isLineSeparatorAt(text, i))
        {
            out += c;
            return 1;
        }
        appendUnicodeEscape(out, (unsigned char)text[i + 2] == 0xa8 ? 0x2028u : 0x2029u);
        return 3;
    }
    if (c == '/')
        out += i > 0 && text[i - 1] == '<' ? "\\/" : "/"; // "</script" never closes a block
    else if (const auto* escape = shortEscapeFor(c); *escape != 0)
        out += escape;
    else
        appendUnicodeEscape(out, (unsigned char)c);
    return 1;
}
} // namespace

void appendScriptStringLiteral(std::string& out, std::string_view utf8Text)
{
    out.reserve(out.size() + utf8Text.size() + utf8Text.size() / 8 + 16);
    out += '\'';
    size_t i = 0;
    while (i < utf8Text.size())
    {
        const auto runStart = i;
        while (i < utf8Text.size() && !specialBytes[(unsigned char)utf8Text[i]])
            ++i;
        out.append(utf8Text.data() + runStart, i - runStart);
        if (i < utf8Text.size())
            i += appendSpecial(out, utf8Text, i);
    }
    out += '\'';
}

juce::String scriptStringLiteral(const juce::String& text)
{
    std::string out;
    appendScriptStringLiteral(out, {text.toRawUTF8(), text.getNumBytesAsUTF8()});
    return juce::String::fromUTF8(out.data(), (int)out.size());
}

juce::String guardedWindowCall(const juce::String& function, const juce::String& jsonText)
{
    return "window." + function + " && " + windowCall(function, jsonText);
}

juce::String windowCall(const juce::String& function, const juce::String& jsonText)
{
    return "window." + function + "(" + scriptStringLiteral(jsonText) + ")";
}

juce::String base64EventScript(const juce::String& eventName, const juce::String& jsonText)
{
    const auto base64 = juce::Base64::toBase64(jsonText.toRawUTF8(), jsonText.getNumBytesAsUTF8());
    return "window.dispatchEvent(new CustomEvent(" + scriptStringLiteral(eventName) +
           ", { detail: " + scriptStringLiteral(base64) + " }));";
}

bool fitsOnePageReply(const juce::String& jsonText)
{
    const auto bytes = jsonText.getNumBytesAsUTF8();
    return (bytes + 2) / 3 * 4 <= largestPageReplyBytes;
}
