/*
 * Turns a request path into a file name, that into a resource name, and the bytes found under it
 * into a browser resource with a MIME type. getResource drives these steps and falls through to
 * the page when the lookup finds nothing. The lookup needs the flattened name, but the MIME type
 * is taken from the file name, which still has its dot.
 */
#include "pagechannel/host/ResourceProvider.h"

#include "pagechannel/host/EmbeddedResources.h"

#include <map>

namespace
{
// "/a/b.js?x=1" -> "a/b.js": the path after its first "/", up to its query.
juce::String fileOfPath(const juce::String& path)
{
    // A path without a slash gives an empty name, which no resource has.
    const auto slash = path.indexOfChar('/');
    const auto tail = slash < 0 ? juce::String() : path.substring(slash + 1);
    return tail.upToFirstOccurrenceOf("?", false, false);
}

// "index.html" -> "index_html". Folders stay part of the name: "a/b.js" -> "a_b_js".
juce::String resourceNameOf(const juce::String& file)
{
    juce::String name;
    for (auto p = file.getCharPointer(); !p.isEmpty(); ++p)
        name << (juce::CharacterFunctions::isLetterOrDigit(*p) ? *p : (juce::juce_wchar)'_');
    return name;
}

juce::WebBrowserComponent::Resource resourceOf(const char* data, int size,
                                               const juce::String& mimeType)
{
    // The stream reads the caller's memory in place (false: no copy of its own); streamToVector
    // makes the one copy.
    juce::MemoryInputStream stream(data, (size_t)juce::jmax(0, size), false);
    return {streamToVector(stream), mimeType};
}
} // namespace

std::optional<juce::WebBrowserComponent::Resource> getResource(const juce::String& path)
{
    const auto file = fileOfPath(path);
    const auto name = resourceNameOf(file);
    int size = 0;
    const auto* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
    // A resource of zero bytes is treated like an unknown name.
    if (data != nullptr && size > 0)
        return resourceOf(data, size,
                          getMimeForExtension(file.fromFirstOccurrenceOf(".", false, false)));

    int pageSize = 0;
    const auto* page = BinaryData::getNamedResource(EmbeddedResources::page, pageSize);
    return resourceOf(page, pageSize, getMimeForExtension("html"));
}

juce::String getMimeForExtension(const juce::String& extension)
{
    // Built on the first call; the language runs this initialisation once even when threads arrive
    // together.
    static const std::map<juce::String, juce::String> types{
        {"htm", "text/html"},
        {"html", "text/html"},
        {"txt", "text/plain"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"svg", "image/svg+xml"},
        {"ico", "image/vnd.microsoft.icon"},
        {"json", "application/json"},
        {"png", "image/png"},
        {"css", "text/css"},
        {"map", "application/json"},
        {"js", "text/javascript"},
        {"woff2", "font/woff2"},
    };
    const auto found = types.find(extension.toLowerCase());
    return found == types.end() ? juce::String() : found->second;
}

std::vector<std::byte> streamToVector(juce::InputStream& stream)
{
    // InputStream::read takes an int count, so a longer stream is read in pieces that fit one.
    constexpr juce::int64 largestRead = 1'879'048'192;
    // A stream of unknown length reports -1, which gives an empty vector here instead of a huge
    // size.
    std::vector<std::byte> result((size_t)juce::jmax((juce::int64)0, stream.getTotalLength()));
    stream.setPosition(0);
    size_t filled = 0;
    while (filled < result.size())
    {
        const auto wanted = (int)juce::jmin(largestRead, (juce::int64)(result.size() - filled));
        const auto got = stream.read(result.data() + filled, wanted);
        if (got <= 0)
            break;
        filled += (size_t)got;
    }
    return result;
}
