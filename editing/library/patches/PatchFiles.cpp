#include "editing/library/patches/PatchFiles.h"

#include "foundation/files/DamagedFiles.h"
#include "foundation/files/ReadFile.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/state/SafeJson.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

#include <algorithm>
#include <vector>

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

// A file of the library, as it stood when it was read, and its record
// (void when the file does not hold one).
struct LibraryEntry
{
    juce::File file;
    juce::var record;
    FileStamp stamp;
};

// Reads the file's record, taking its stamp first: should the file change
// while it is read, a later look sees it changed. A file that does not hold
// a record is named on the console (once for each content of it).
LibraryEntry readEntry(const juce::File& file)
{
    LibraryEntry entry{file, {}, fileStampOf(file)};
    auto parsed = safe_json::parse(file);
    if (isRecord(parsed))
        entry.record = std::move(parsed);
    else
        tellFilePassedOver(file, entry.stamp, "the patch library", "a patch");
    return entry;
}

juce::File fileOfId(const juce::File& folder, const juce::String& id)
{
    for (const auto& file : patchFilesIn(folder))
    {
        const auto record = readEntry(file).record;
        if (isRecord(record) && record["id"].toString() == id)
            return file;
    }
    return {};
}

// The entry of a record this save writes, its file not read: any later look
// takes that file for changed.
LibraryEntry savedEntry(const juce::File& file, const juce::var& record)
{
    return {file, record, FileStamp{}};
}

// Whether the file is still as it was when the entry was read.
bool isUnchanged(const LibraryEntry& entry)
{
    return entry.stamp.bytes >= 0 && fileStampOf(entry.file) == entry.stamp;
}

// Every file of the folder, in file name order, with its record.
std::vector<LibraryEntry> readLibrary(const juce::File& folder)
{
    std::vector<LibraryEntry> entries;
    for (const auto& file : patchFilesIn(folder))
        entries.push_back(readEntry(file));
    return entries;
}

juce::String libraryText(const std::vector<LibraryEntry>& entries)
{
    juce::Array<juce::var> records;
    records.ensureStorageAllocated((int)entries.size());
    for (const auto& entry : entries)
        if (isRecord(entry.record))
            records.add(entry.record);
    return json_text::toMultiLineString(juce::var(records));
}

// Puts the entry where a listing finds its file.
void insertInOrder(std::vector<LibraryEntry>& entries, LibraryEntry entry)
{
    const auto place = std::upper_bound(entries.begin(), entries.end(), entry.file,
                                        [](const juce::File& file, const LibraryEntry& e)
                                        { return file < e.file; });
    entries.insert(place, std::move(entry));
}

// The library as the folder holds it now, after this process wrote `saved`
// into `own`: another process may have added, rewritten or removed files
// since `entries` was read (a name of its own claimed meanwhile, say). Only
// the files that are new or changed since are read again; the others keep
// the record read before. The record just saved is listed whatever the
// folder's listing met. True when the library differs from `entries`.
bool refresh(std::vector<LibraryEntry>& entries, const juce::File& folder, const juce::File& own,
             const juce::var& saved)
{
    std::vector<LibraryEntry> now;
    bool changed = false;
    bool ownListed = false;
    for (const auto& file : patchFilesIn(folder))
    {
        const auto before =
            std::lower_bound(entries.begin(), entries.end(), file,
                             [](const LibraryEntry& e, const juce::File& f) { return e.file < f; });
        const bool known = before != entries.end() && before->file == file;
        if (file == own)
        {
            ownListed = true;
            changed = changed || !known;
            now.push_back(savedEntry(own, saved));
        }
        else if (known && isUnchanged(*before))
        {
            now.push_back(std::move(*before));
        }
        else
        {
            changed = true;
            now.push_back(readEntry(file));
        }
    }
    if (!ownListed)
        insertInOrder(now, savedEntry(own, saved));
    changed = changed || now.size() != entries.size();
    entries = std::move(now);
    return changed;
}

// What the console says of a write refused for a reason: a patch that was
// not saved, or a picture left out of a patch that is on disk without it.
using Refusal = void (*)(const juce::String& name, const juce::String& reason);

void patchNotSaved(const juce::String& name, const juce::String& reason)
{
    showConsoleMessage("The patch \"" + name.substring(0, 80) + "\" was not saved: " + reason +
                       ".");
}

void pictureNotAdded(const juce::String& name, const juce::String& reason)
{
    showConsoleMessage("The picture of the patch \"" + name.substring(0, 80) +
                       "\" was not added: " + reason + ". The patch is saved without it.");
}
} // namespace

juce::File patchFilesFolderIn(const juce::File& dataFolder)
{
    return dataFolder == juce::File() ? juce::File() : dataFolder.getChildFile("PatchFiles");
}

juce::String listPatchFiles(const juce::File& dataFolder)
{
    return libraryText(readLibrary(patchFilesFolderIn(dataFolder)));
}

juce::String patchFileBaseName(const juce::String& name)
{
    static const juce::String replaced{"\"*/:<>?\\|"};
    const auto isControl = [](juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); };
    juce::String base;
    for (auto c : name)
        if (!isControl(c))
            base += replaced.containsChar(c) ? juce::juce_wchar('_') : c;
    base = withinBytes(base.trim(), longestBaseNameBytes).trim();
    return base.isEmpty() ? juce::String("Untitled") : base;
}

namespace
{
// Whether the record's "id" and "name" allow a write: texts, neither empty.
// A value that is not text is named on the console.
bool hasIdAndName(const juce::var& record)
{
    const auto isNotText = [](const juce::var& value)
    { return !value.isVoid() && !value.isString(); };
    if (isNotText(record["id"]) || isNotText(record["name"]))
    {
        showConsoleMessage("A patch was not saved: its \"id\" and \"name\" must be texts.");
        return false;
    }
    return record["name"].toString().isNotEmpty() && record["id"].toString().isNotEmpty();
}

std::vector<LibraryEntry>::iterator entryOfId(std::vector<LibraryEntry>& entries,
                                              const juce::String& id)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&id](const LibraryEntry& e) { return e.record["id"].toString() == id; });
}

// A copy of the record with this picture: in the place of its "preview",
// else before "data", where the page writes it, else at the end.
juce::var withPreview(const juce::var& record, const juce::var& preview)
{
    const auto& previewKey = IDs::patchPreview;
    const auto& dataKey = IDs::patchData;
    auto* copy = new juce::DynamicObject();
    juce::var result(copy);
    const auto& properties = record.getDynamicObject()->getProperties();
    const bool placed = properties.contains(previewKey) || !properties.contains(dataKey);
    for (const auto& property : properties)
    {
        if (!placed && property.name == dataKey)
            copy->setProperty(previewKey, preview);
        copy->setProperty(property.name, property.name == previewKey ? preview : property.value);
    }
    if (!copy->hasProperty(previewKey))
        copy->setProperty(previewKey, preview);
    return result;
}

bool isPngDataUrl(const juce::String& text)
{
    return text.startsWith("data:image/png;") || text.startsWith("data:image/png,");
}

// Whether two "createdAt" values name the same save: both absent, equal
// numbers, or equal texts.
bool sameSave(const juce::var& a, const juce::var& b)
{
    const auto isNumber = [](const juce::var& v)
    { return v.isInt() || v.isInt64() || v.isDouble(); };
    if (a.isVoid() || b.isVoid())
        return a.isVoid() && b.isVoid();
    if (isNumber(a) && isNumber(b))
        return (double)a == (double)b;
    return a.isString() && b.isString() && a.toString() == b.toString();
}

// Writes the record (its id and name checked) into the library `entries`
// read from `folder`: over the file of its id, or into a new file. A record
// too large to write is reported by `refuse`.
PatchSave writeRecord(const juce::File& folder, std::vector<LibraryEntry> entries,
                      const juce::var& record,
                      const std::function<void(const juce::File&)>& beforeClaim, Refusal refuse)
{
    const auto name = record["name"].toString();
    const auto id = record["id"].toString();

    // The record as every listing reads it back from its file.
    const auto text = json_text::toMultiLineString(record);
    const auto stored = text.getNumBytesAsUTF8() <= (size_t)largestReadableFileBytes
                            ? safe_json::parse(text)
                            : juce::var();
    if (!isRecord(stored))
    {
        refuse(name, "it would be larger than a patch file that can be read back");
        return {};
    }

    const auto same = entryOfId(entries, id);
    const bool isNew = same == entries.end();
    if (!isNew)
        same->record = stored;

    // A new record's place in the reply whose bound is checked is that of
    // the first name free now; the reply is brought up to date after the
    // write, should another process take that name first.
    const auto base = patchFileBaseName(name);
    const auto nameFor = [&folder, &base](int n) {
        return fileNamed(folder, (n == 1 ? base : base + " " + juce::String(n)) + patchExtension());
    };
    auto expected = nameFor(1);
    if (isNew)
    {
        for (int n = 2; expected.exists() || expected.isSymbolicLink(); ++n)
            expected = nameFor(n);
        insertInOrder(entries, savedEntry(expected, stored));
    }

    auto library = libraryText(entries);
    if (!fitsOnePageReply(library))
    {
        refuse(name, "the patch library would grow larger than the editor page can be sent");
        return {};
    }

    auto written = isNew ? juce::File() : same->file;
    if (!isNew)
    {
        if (!saveFileContent(written, text))
            return {};
    }
    else
    {
        written = saveNewFileContent(nameFor, text, beforeClaim);
        if (written == juce::File())
            return {};
    }

    // Another process may have saved, rewritten or deleted patches between
    // the reading and the write, or taken the name expected, so that the
    // record went under the next one: the reply is the library as it
    // stands after the save, as a listing then reads it.
    if (refresh(entries, folder, written, stored))
        library = libraryText(entries);
    return {true, library};
}
} // namespace

PatchSave savePatch(const juce::File& dataFolder, const juce::var& record,
                    const std::function<void(const juce::File&)>& beforeClaim,
                    PreviewOnSave previews)
{
    const auto folder = patchFilesFolderIn(dataFolder);
    if (!isRecord(record) || folder == juce::File() || !hasIdAndName(record))
        return {};
    folder.createDirectory();

    // The library is read once: the file of the record's id, and the reply
    // the save sends, come from this reading; the bound is checked on that
    // reply's own text.
    auto entries = readLibrary(folder);
    auto toWrite = record;
    if (previews == PreviewOnSave::keptWhenAbsent && !record.hasProperty(IDs::patchPreview))
        if (const auto same = entryOfId(entries, record["id"].toString());
            same != entries.end() && same->record.hasProperty(IDs::patchPreview))
            toWrite = withPreview(record, same->record[IDs::patchPreview]);
    return writeRecord(folder, std::move(entries), toWrite, beforeClaim, patchNotSaved);
}

PatchSave savePatchPreview(const juce::File& dataFolder, const juce::String& id,
                           const juce::var& createdAt, const juce::String& preview)
{
    const auto folder = patchFilesFolderIn(dataFolder);
    if (folder == juce::File() || id.isEmpty() || !isPngDataUrl(preview) || !folder.isDirectory())
        return {};
    auto entries = readLibrary(folder);
    const auto same = entryOfId(entries, id);
    if (same == entries.end() || !sameSave(same->record["createdAt"], createdAt) ||
        !hasIdAndName(same->record))
        return {};
    const auto record = withPreview(same->record, preview);
    return writeRecord(folder, std::move(entries), record, {}, pictureNotAdded);
}

bool savePatchFile(const juce::File& dataFolder, const juce::var& record)
{
    return savePatch(dataFolder, record).saved;
}

bool deletePatchFile(const juce::File& dataFolder, const juce::String& id)
{
    if (id.isEmpty())
        return false;
    const auto file = fileOfId(patchFilesFolderIn(dataFolder), id);
    return file != juce::File() && deleteSavedFile(file);
}

juce::var findPatchRecord(const juce::File& dataFolder, const juce::String& id)
{
    // Read from the record's own file: the library's list nests one level
    // deeper than any record, so a record at the reader's depth limit would
    // make the whole list unreadable, and with it every other record.
    if (id.isEmpty())
        return {};
    const auto file = fileOfId(patchFilesFolderIn(dataFolder), id);
    return file == juce::File() ? juce::var() : readEntry(file).record;
}

juce::String patchesLoadedScript(const juce::File& dataFolder)
{
    return base64EventScript("patchesLoaded", listPatchFiles(dataFolder));
}
