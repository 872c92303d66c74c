#include "foundation/state/XmlShapeCheck.h"

#include <algorithm>
#include <string_view>

namespace
{
using Text = std::string_view;
constexpr auto notFound = Text::npos;

// Just past the first `terminator` at or after `from`; notFound when absent.
std::size_t skipPast(Text text, std::size_t from, Text terminator)
{
    const auto at = text.find(terminator, from);
    return at == notFound ? notFound : at + terminator.size();
}

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The characters of element and attribute names (bytes of UTF-8 sequences
// included, as the parser reads letters of any script).
bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

std::size_t skipName(Text text, std::size_t at)
{
    while (at < text.size() && isNameChar(text[at]))
        ++at;
    return at;
}

std::size_t skipSpace(Text text, std::size_t at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

struct Tag
{
    std::size_t end = notFound; // just past its '>'; notFound when it is not a sound tag
    bool closesItself = false;
};

// Reads the opening tag whose name starts at `from`: a name, then only
// name="value" attributes, then '>' or "/>". Anything else is refused rather
// than guessed at: the parser recovers from a broken tag by reading on in a
// way of its own (a quote where '=' belongs ends the tag there), so a check
// that guessed differently could count levels the parser does not see.
Tag openingTag(Text text, std::size_t from)
{
    auto i = skipName(text, from);
    if (i == from)
        return {};
    for (;;)
    {
        const auto afterName = i;
        i = skipSpace(text, i);
        if (i >= text.size())
            return {};
        if (text[i] == '>')
            return {i + 1, false};
        if (text[i] == '/')
            return i + 1 < text.size() && text[i + 1] == '>' ? Tag{i + 2, true} : Tag{};
        const auto nameEnd = skipName(text, i);
        if (nameEnd == i || i == afterName)
            return {};
        i = skipSpace(text, nameEnd);
        if (i >= text.size() || text[i] != '=')
            return {};
        i = skipSpace(text, i + 1);
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return {};
        const auto close = text.find(text[i], i + 1);
        if (close == notFound)
            return {};
        i = close + 1;
    }
}
} // namespace

bool xmlShapeIsSafe(const char* data, std::size_t size, int maxDepth)
{
    const Text text(data, size);
    int depth = 0;
    bool inDocument = false;
    for (auto i = text.find('<'); i != notFound; i = text.find('<', i))
    {
        const auto rest = text.substr(i);
        if (rest.starts_with("<!--"))
            i = skipPast(text, i + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            i = skipPast(text, i + 9, "]]>");
        else if (rest.starts_with("<!"))
            return false;
        else if (rest.starts_with("<?"))
        {
            if (inDocument)
                return false;
            i = skipPast(text, i + 2, "?>");
        }
        else if (rest.starts_with("</"))
        {
            depth = std::max(0, depth - 1);
            i = skipPast(text, i + 2, ">");
        }
        else
        {
            // An element one level below the open ones, which stays open
            // unless it closes itself.
            if (depth + 1 > maxDepth)
                return false;
            inDocument = true;
            const auto tag = openingTag(text, i + 1);
            i = tag.end;
            if (!tag.closesItself)
                ++depth;
        }
        // Nothing is left unterminated in a whole document.
        if (i == notFound)
            return false;
    }
    return true;
}
