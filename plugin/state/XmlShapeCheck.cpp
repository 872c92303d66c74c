#include "plugin/state/XmlShapeCheck.h"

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

// Just past the '>' that ends the tag whose text goes on at `from`, quoted
// attribute values skipped; notFound when the tag never ends.
std::size_t endOfTag(Text text, std::size_t from)
{
    char quote = 0;
    for (auto i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
    }
    return notFound;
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
            i = endOfTag(text, i + 2);
        }
        else
        {
            // An element one level below the open ones, which stays open
            // unless it closes itself.
            if (depth + 1 > maxDepth)
                return false;
            inDocument = true;
            i = endOfTag(text, i + 1);
            if (i == notFound || text[i - 2] != '/')
                ++depth;
        }
        // Whatever is left unterminated is refused by the parser itself.
        if (i == notFound)
            return true;
    }
    return true;
}
