/*
 * Turns a project path and a node id into the folder, file and effect names of a carrier, and an
 * effect's identifier back into the node id. The script file and the effect name are built from
 * the same folder and id, so they stay in step. Ids pass isSafeCarrierId in both directions.
 */
#include "modulation/carriers/JsfxCarrierPaths.h"

#include <cstdint>
#include <cstring>

namespace
{
const char* const carrierExtension = ".jsfx";

// Each byte becomes the character with that code, as the project path's
// bytes are taken one by one rather than decoded.
juce::String bytesAsCharacters(std::string_view bytes)
{
    juce::String text;
    // Codes 128 to 255 take two bytes each in UTF-8, so twice the input size is enough.
    text.preallocateBytes(bytes.size() * 2);
    // The cast goes through unsigned char because plain char may be signed: byte 0xE9 must become
    // character 233, not a negative code.
    for (const char byte : bytes)
        text += juce::String::charToString((juce::juce_wchar)(unsigned char)byte);
    return text;
}

std::string_view fileNameOf(std::string_view path)
{
    const auto lastSeparator = path.find_last_of("/\\");
    return lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
}

std::string_view withoutExtension(std::string_view fileName)
{
    // Only the last dot cuts: "song.v2.rpp" gives "song.v2". A name such as ".rpp" leaves an empty
    // stem, which carrierProjectName turns into "Untitled".
    const auto lastDot = fileName.rfind('.');
    return lastDot == std::string_view::npos ? fileName : fileName.substr(0, lastDot);
}

// The child of a folder with exactly this name. getChildFile would read a
// leading '~' as a home folder and "." or ".." as moves, and the project name
// comes from the user's file name.
juce::File childNamed(const juce::File& folder, const juce::String& name)
{
    return juce::File(juce::File::addTrailingSeparator(folder.getFullPathName()) + name);
}

bool isSafeIdCharacter(juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}
} // namespace

juce::String carrierProjectName(std::string_view projectPath)
{
    const auto stem = withoutExtension(fileNameOf(projectPath));
    return stem.empty() ? juce::String("Untitled") : bytesAsCharacters(stem);
}

juce::String carrierPathHash(std::string_view projectPath)
{
    // For "ab" this gives 97 * 101 + 98 = 9895, printed as "26a7"; an empty path gives "0". Any
    // change to the calculation would send existing projects to a different folder.
    std::uint64_t value = 0;
    for (const char byte : projectPath)
        value = value * 101u + (unsigned char)byte;
    const auto hex = juce::String::toHexString((juce::int64)value);
    return hex.getLastCharacters(8);
}

juce::String carrierFolderName(std::string_view projectPath)
{
    return carrierProjectName(projectPath) + "_" + carrierPathHash(projectPath);
}

juce::File jsfxProjectFolderFor(const juce::String& resourcePath, std::string_view projectPath)
{
    // juce::File expects an absolute path, so a relative or empty one is turned away before it is
    // constructed.
    if (!juce::File::isAbsolutePath(resourcePath))
        return {};
    const auto quorvel = juce::File(resourcePath).getChildFile("Effects").getChildFile("Quorvel");
    return childNamed(quorvel, carrierFolderName(projectPath));
}

bool isSafeCarrierId(const juce::String& nodeId)
{
    if (nodeId.isEmpty())
        return false;
    for (auto p = nodeId.getCharPointer(); !p.isEmpty(); ++p)
        if (!isSafeIdCharacter(*p))
            return false;
    return true;
}

juce::File carrierScriptFile(const juce::File& folder, const juce::String& nodeId)
{
    if (folder == juce::File() || !isSafeCarrierId(nodeId))
        return {};
    return childNamed(folder, nodeId + carrierExtension);
}

juce::String carrierFxName(const juce::File& folder, const juce::String& nodeId)
{
    if (folder == juce::File() || !isSafeCarrierId(nodeId))
        return {};
    // Takes only the folder's last name, so the result fits only a folder directly below
    // Effects/Quorvel, as jsfxProjectFolderFor builds it.
    return "JS:Quorvel/" + folder.getFileName() + "/" + nodeId + carrierExtension;
}

juce::String carrierNodeIdOfIdent(const juce::String& ident)
{
    juce::StringArray parts;
    parts.addTokens(ident.replaceCharacter('\\', '/'), "/", {});
    const int n = parts.size();
    // Counts from the end, so a full path and the short form give the same id. The length test
    // comes first because the other two index backwards from n.
    if (n < 3 || parts[n - 3] != "Quorvel" || !parts[n - 1].endsWith(carrierExtension))
        return {};
    const auto id = parts[n - 1].dropLastCharacters((int)std::strlen(carrierExtension));
    return isSafeCarrierId(id) ? id : juce::String();
}
