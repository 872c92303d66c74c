#include "editing/library/patches/PatchFiles.h"

#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/state/SafeJson.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace
{
juce::String patchExtension()
{
    return IDs::frpatchExtension.toString();
}

// The longest file name (without extension) a new record gets, in UTF-8
// bytes: with a clash number, the extension and the hidden temporary file's
// additions (".", then "." and sixteen hex digits and ".tmp"), its name
// stays within the 255 bytes file systems allow.
constexpr int longestBaseNameBytes = 200;

// Every patch file directly in the folder, sorted by name so that the order
// does not depend on the file system; temporary files of a write that never
// finished are never listed (they do not end in the extension) and deleted.
juce::Array<juce::File> patchFilesIn(const juce::File& folder)
{
    auto files = savedFilesIn(folder, "*" + patchExtension());
    files.sort();
    return files;
}

// The file of this name directly in the folder. A name is one file name,
// never a path: a leading "~" is a character of it, not the home folder.
juce::File fileNamed(const juce::File& folder, const juce::String& fileName)
{
    return folder.getChildFile(fileName.startsWithChar('~') ? "./" + fileName : fileName);
}

// The longest start of `text` whose UTF-8 form takes at most `bytes` bytes,
// cut between characters.
juce::String withinBytes(const juce::String& text, int bytes)
{
    int used = 0;
    int length = 0;
    for (auto c : text)
    {
        used += (int)juce::CharPointer_UTF8::getBytesRequiredFor(c);
        if (used > bytes)
            break;
        ++length;
    }
    return text.substring(0, length);
}

// A JSON object; arrays, which the framework also counts as objects, are not.
bool isRecord(const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// The file's record; void when it does not hold a JSON object.
juce::var readRecord(const juce::File& file)
{
    auto parsed = safe_json::parse(file);
    return isRecord(parsed) ? parsed : juce::var();
}

juce::File fileOfId(const juce::File& folder, const juce::String& id)
{
    for (const auto& file : patchFilesIn(folder))
    {
        const auto record = readRecord(file);
        if (isRecord(record) && record["id"].toString() == id)
            return file;
    }
    return {};
}

// Whether the library message still fits one reply to the page once
// `record` is saved: in place of the record of its id, or added.
bool libraryFitsOnePageReply(const juce::File& folder, const juce::var& record)
{
    const auto id = record["id"].toString();
    juce::Array<juce::var> records;
    bool replaced = false;
    for (const auto& file : patchFilesIn(folder))
        if (auto existing = readRecord(file); isRecord(existing))
        {
            const bool same = !replaced && existing["id"].toString() == id;
            replaced = replaced || same;
            records.add(same ? record : existing);
        }
    if (!replaced)
        records.add(record);
    return fitsOnePageReply(json_text::toMultiLineString(juce::var(records)));
}

bool writeRecord(const juce::File& file, const juce::var& record)
{
    // An empty folder in the file's place would be replaced by the move.
    if (file.isDirectory())
        return false;
    return saveFileContent(file, json_text::toMultiLineString(record));
}
} // namespace

juce::File patchFilesFolderIn(const juce::File& dataFolder)
{
    return dataFolder == juce::File() ? juce::File() : dataFolder.getChildFile("PatchFiles");
}

juce::String listPatchFiles(const juce::File& dataFolder)
{
    juce::Array<juce::var> records;
    for (const auto& file : patchFilesIn(patchFilesFolderIn(dataFolder)))
        if (auto record = readRecord(file); isRecord(record))
            records.add(record);
    return json_text::toMultiLineString(juce::var(records));
}

juce::String patchFileBaseName(const juce::String& name)
{
    static const juce::String replaced{"\"*/:<>?\\|"};
    juce::String base;
    for (auto c : name)
        base += replaced.containsChar(c) ? juce::juce_wchar('_') : c;
    base = withinBytes(base.trim(), longestBaseNameBytes).trim();
    return base.isEmpty() ? juce::String("Untitled") : base;
}

bool savePatchFile(const juce::File& dataFolder, const juce::var& record)
{
    const auto name = record["name"].toString();
    const auto id = record["id"].toString();
    const auto folder = patchFilesFolderIn(dataFolder);
    if (!isRecord(record) || name.isEmpty() || id.isEmpty() || folder == juce::File())
        return false;
    folder.createDirectory();

    if (!libraryFitsOnePageReply(folder, record))
    {
        showConsoleMessage("The patch \"" + name.substring(0, 80) +
                           "\" was not saved: the patch library would grow larger than the "
                           "editor page can be sent.");
        return false;
    }

    if (const auto existing = fileOfId(folder, id); existing != juce::File())
        return writeRecord(existing, record);

    const auto base = patchFileBaseName(name);
    auto candidate = fileNamed(folder, base + patchExtension());
    for (int n = 2; candidate.existsAsFile(); ++n)
        candidate = fileNamed(folder, base + " " + juce::String(n) + patchExtension());
    return writeRecord(candidate, record);
}

bool deletePatchFile(const juce::File& dataFolder, const juce::String& id)
{
    if (id.isEmpty())
        return false;
    const auto file = fileOfId(patchFilesFolderIn(dataFolder), id);
    return file != juce::File() && file.deleteFile();
}

juce::var findPatchRecord(const juce::File& dataFolder, const juce::String& id)
{
    // Read from the record's own file: the library's list nests one level
    // deeper than any record, so a record at the reader's depth limit would
    // make the whole list unreadable, and with it every other record.
    if (id.isEmpty())
        return {};
    const auto file = fileOfId(patchFilesFolderIn(dataFolder), id);
    return file == juce::File() ? juce::var() : readRecord(file);
}

juce::String patchesLoadedScript(const juce::File& dataFolder)
{
    return base64EventScript("patchesLoaded", listPatchFiles(dataFolder));
}
