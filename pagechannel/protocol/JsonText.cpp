/*
 * Writes a var as JSON by appending to one std::string. appendVar picks a writer by the value's
 * type, and the array and object writers call it again for their items, so nesting becomes
 * recursion. The multi-line functions are a second recursion that handles containers only and
 * leaves other values to appendVar. Strings are copied in runs of plain ASCII; a byte that ends a
 * run goes to the escape writer or to the UTF-8 repair.
 */
#include "pagechannel/protocol/JsonText.h"

#include <charconv>
#include <cmath>

namespace
{
// The terminating zero fails this test too, which is how a run in appendString stops at the end of
// the text.
bool standsAsItIs(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

// Stops at the first byte that does not match. The terminating zero is such a byte, so a sequence
// cut short by the end of the text is not read past it.
bool isContinuation(const unsigned char* bytes, int count)
{
    for (int i = 1; i <= count; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return false;
    return true;
}

// The code point of a UTF-16 surrogate written as three UTF-8 bytes (as
// text built from a "\\u" escape or from CESU-8 holds it), or 0.
unsigned surrogateAt(const unsigned char* bytes)
{
    // The order matters: a byte is read only when the one before it matched, so the check cannot
    // run past the terminating zero.
    if (bytes[0] != 0xed || (bytes[1] & 0xe0) != 0xa0 || (bytes[2] & 0xc0) != 0x80)
        return 0;
    // ed a0 bd -> 0xd000 | 0x800 | 0x3d = 0xd83d, a high surrogate; ed b8 80 -> 0xde00, a low one.
    return 0xd000u | ((bytes[1] & 0x3fu) << 6) | (bytes[2] & 0x3fu);
}

// Called for joined surrogate pairs only, so the code point lies from 0x10000 to 0x10ffff and
// takes exactly the four bytes of the buffer.
void appendCodePoint(std::string& out, unsigned c)
{
    char encoded[4];
    juce::CharPointer_UTF8 writer(encoded);
    writer.write((juce::juce_wchar)c);
    out.append(encoded, juce::CharPointer_UTF8::getBytesRequiredFor((juce::juce_wchar)c));
}

// Appends the non-ASCII character at `bytes` (a NUL-terminated buffer) as
// well-formed UTF-8 and returns the bytes it took: a valid sequence as it
// is, a surrogate pair written as two three-byte sequences as the character
// it encodes, and anything else (a lone surrogate, an over-long form, a
// stray or missing continuation byte) as U+FFFD.
std::size_t appendNonAscii(std::string& out, const unsigned char* bytes)
{
    const unsigned lead = bytes[0];
    if (const auto high = surrogateAt(bytes); high != 0)
    {
        // Only a high surrogate (below 0xdc00) can start a pair. Its three bytes matched, so the
        // byte after them is at worst the terminating zero.
        const auto low = high < 0xdc00 ? surrogateAt(bytes + 3) : 0;
        if (low >= 0xdc00)
        {
            // 0xd83d and 0xde00 -> 0x10000 + 0xf400 + 0x200 = 0x1f600.
            appendCodePoint(out, 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
            return 6;
        }
        out += "\xef\xbf\xbd";
        return 3;
    }
    int extra = 0;
    unsigned smallest = 0;
    // The leads 0xc0 and 0xc1 could only start over-long forms and those from 0xf5 up only values
    // above 0x10ffff, so they keep extra at 0, as a stray continuation byte does.
    if (lead >= 0xc2 && lead <= 0xdf)
        extra = 1, smallest = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        extra = 2, smallest = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        extra = 3, smallest = 0x10000;
    if (extra == 0 || !isContinuation(bytes, extra))
    {
        out += "\xef\xbf\xbd";
        // Only the lead is skipped, so an ordinary character after a broken sequence survives: e2
        // 28 gives U+FFFD and then "(".
        return 1;
    }
    // The mask keeps the lead's payload: 0x1f, 0x0f or 0x07 for one, two or three continuation
    // bytes. e2 82 ac -> 0x2, 0x82, 0x20ac.
    unsigned c = lead & (0x3fu >> extra);
    for (int i = 1; i <= extra; ++i)
        c = (c << 6) | (bytes[i] & 0x3fu);
    // Catches what the lead alone does not show: over-long forms such as e0 80 80, and f4 90 80
    // 80, which is 0x110000.
    if (c < smallest || c > 0x10ffff)
    {
        out += "\xef\xbf\xbd";
        return (std::size_t)extra + 1;
    }
    out.append(reinterpret_cast<const char*>(bytes), (std::size_t)extra + 1);
    return (std::size_t)extra + 1;
}

void appendEscaped(std::string& out, char c)
{
    switch (c)
    {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        static constexpr char hex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf]};
        out.append(escape, sizeof(escape));
    }
}

template <typename Integer> void appendInteger(std::string& out, Integer value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, (size_t)(end - digits));
}

using json_text::Layout;

void appendArray(std::string& out, const juce::Array<juce::var>& array, Layout layout)
{
    out += '[';
    for (int i = 0; i < array.size(); ++i)
    {
        // The comma goes before each item but the first, since JSON allows none after the last.
        if (i > 0)
            out += layout == Layout::spaced ? ", " : ",";
        json_text::appendVar(out, array.getReference(i), layout);
    }
    out += ']';
}

void appendObject(std::string& out, const juce::NamedValueSet& properties, Layout layout)
{
    out += '{';
    for (int i = 0; i < properties.size(); ++i)
    {
        if (i > 0)
            out += layout == Layout::spaced ? ", " : ",";
        json_text::appendString(out, properties.getName(i).toString());
        out += layout == Layout::spaced ? ": " : ":";
        json_text::appendVar(out, properties.getValueAt(i), layout);
    }
    out += '}';
}

// The framework's multi-line layout: every element and member on a line of
// its own, indented two spaces a level, lines ended by CRLF.
constexpr int indentStep = 2;

void appendLineBreak(std::string& out, int indent)
{
    out += "\r\n";
    out.append((size_t)indent, ' ');
}

// Declared ahead because the two container writers below and this function call each other.
void appendMultiLine(std::string& out, const juce::var& value, int indent);

// `indent` belongs to the line with the opening bracket: at 0 the items stand two spaces in and
// the closing bracket returns to column 0.
void appendArrayMultiLine(std::string& out, const juce::Array<juce::var>& array, int indent)
{
    out += '[';
    if (array.isEmpty())
    {
        out += ']';
        return;
    }
    for (int i = 0; i < array.size(); ++i)
    {
        if (i > 0)
            out += ',';
        appendLineBreak(out, indent + indentStep);
        appendMultiLine(out, array.getReference(i), indent + indentStep);
    }
    appendLineBreak(out, indent);
    out += ']';
}

void appendObjectMultiLine(std::string& out, const juce::NamedValueSet& properties, int indent)
{
    out += '{';
    for (int i = 0; i < properties.size(); ++i)
    {
        if (i > 0)
            out += ',';
        appendLineBreak(out, indent + indentStep);
        json_text::appendString(out, properties.getName(i).toString());
        out += ": ";
        appendMultiLine(out, properties.getValueAt(i), indent + indentStep);
    }
    appendLineBreak(out, indent);
    out += '}';
}

void appendMultiLine(std::string& out, const juce::var& value, int indent)
{
    if (const auto* array = value.getArray())
        appendArrayMultiLine(out, *array, indent);
    else if (auto* object = value.getDynamicObject())
        appendObjectMultiLine(out, object->getProperties(), indent);
    else
        json_text::appendVar(out, value);
}
} // namespace

namespace json_text
{
void appendString(std::string& out, const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    out += '"';
    for (;;)
    {
        const auto* runStart = bytes;
        while (standsAsItIs((unsigned char)*bytes))
            ++bytes;
        out.append(runStart, (size_t)(bytes - runStart));
        // Must come before the escape branch, which would otherwise write the terminating zero as
        // a character and step past the end.
        if (*bytes == 0)
            break;
        if ((unsigned char)*bytes >= 0x80)
            bytes += appendNonAscii(out, reinterpret_cast<const unsigned char*>(bytes));
        else
            appendEscaped(out, *bytes++);
    }
    out += '"';
}

void appendNumber(std::string& out, double value)
{
    if (!std::isfinite(value))
    {
        out += "null";
        return;
    }
    // The shortest form of a double has at most 24 characters, as in -2.2250738585072014e-308.
    // to_chars ignores the locale, so the decimal point is always a dot.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, (size_t)(end - digits));
}

void appendVar(std::string& out, const juce::var& value)
{
    appendVar(out, value, Layout::compact);
}

// The tests ask for the stored type, not for what the value could convert to: the string "1" keeps
// its quotes, while the double 2.0 comes out as 2.
void appendVar(std::string& out, const juce::var& value, Layout layout)
{
    if (value.isString())
        appendString(out, value.toString());
    else if (value.isDouble())
        appendNumber(out, (double)value);
    else if (value.isInt() || value.isInt64())
        appendInteger(out, (juce::int64)value);
    else if (value.isBool())
        out += (bool)value ? "true" : "false";
    else if (const auto* array = value.getArray())
        appendArray(out, *array, layout);
    else if (auto* object = value.getDynamicObject())
        appendObject(out, object->getProperties(), layout);
    else
        out += "null";
}

void appendVarMultiLine(std::string& out, const juce::var& value)
{
    appendMultiLine(out, value, 0);
}

juce::String toMultiLineString(const juce::var& value)
{
    std::string out;
    appendVarMultiLine(out, value);
    return juce::String::fromUTF8(out.data(), (int)out.size());
}
} // namespace json_text

juce::String json_text::toString(const juce::var& value)
{
    std::string out;
    appendVar(out, value);
    // appendString has replaced ill-formed sequences by now, so the buffer is valid UTF-8.
    return juce::String::fromUTF8(out.data(), (int)out.size());
}
