/*
 * Answers the page's requests about stored patches, copied nodes and the host's selected tracks.
 * Library listings go out through one sender as a base64 event, whether they were read afresh from
 * the data folder or handed back by a successful save. Loading a stored patch and pasting meet in
 * one loader, which applies patch text to the state tree with undo and then refreshes the page.
 * Copying leaves its captured text in the context, where pasting finds it. The extension keeps the
 * flag that limits the size message to one per overrun.
 */
#include "handlers/events/PatchEvents.h"

#include "extension/instance/Extension.h"
#include "editing/library/patches/ApplyPatch.h"
#include "editing/library/patches/PatchCapture.h"
#include "editing/library/patches/PatchFiles.h"
#include "foundation/host/Launcher.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/ConsoleMessage.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace
{
const juce::String defaultLoadMode{"on-track"};

const juce::File& dataFolder(const EventContext& context)
{
    return context.extension.presetsFolder;
}

// Sends the page the library (the text listPatchFiles gives). One larger
// than the page is sent at once is sent all the same, so that the user can
// still delete patches; the console says so once, until a listing is within
// the bound again.
void sendLibraryToPage(EventContext& context, const juce::String& library)
{
    const bool fits = fitsOnePageReply(library);
    auto& said = context.extension.patchLibraryPastReplyBoundSaid;
    if (!fits && !said)
    {
        // Adding half a megabyte before the shift rounds to the nearest whole one: 1.5 MB becomes
        // 2, 1.4 MB becomes 1.
        const auto megabytes = [](std::size_t bytes)
        { return juce::String((juce::int64)((bytes + (std::size_t{1} << 19)) >> 20)); };
        // The reply is measured as base64, where each started group of three bytes takes four
        // characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
        showConsoleMessage(
            "The patch library in \"" + patchFilesFolderIn(dataFolder(context)).getFullPathName() +
            "\" is larger than the editor page can be sent (its reply about " +
            megabytes((library.getNumBytesAsUTF8() + 2) / 3 * 4) + " MB, at most " +
            megabytes(largestPageReplyBytes) +
            " MB): it is sent all the same, but the page may not take it, and patches are saved "
            "again only once some are deleted.");
    }
    said = !fits;
    context.runInPage(base64EventScript("patchesLoaded", library));
}

void sendPatchesToPage(EventContext& context)
{
    sendLibraryToPage(context, listPatchFiles(dataFolder(context)));
}

// The save hands back the listing, so the folder is not read again here. A save that failed sends
// nothing.
void sendLibraryAfter(EventContext& context, const PatchSave& save)
{
    if (save.saved)
        sendLibraryToPage(context, save.library);
}

juce::String loadModeOf(const juce::var& payload)
{
    const auto mode = readText(payload, "loadMode");
    return mode.isEmpty() ? defaultLoadMode : mode;
}

// Loads patch text at the payload's drop point (see applyPatch), then
// refreshes the page.
void loadPatchText(EventContext& context, const juce::var& payload, const juce::String& text,
                   const juce::String& refreshReason)
{
    // Checked before anything is touched, so a rejected drop point leaves the tree as it was.
    if (!numbersAreFinite(context, payload, {"dropX", "dropY"}))
        return;
    // Lives until the function returns, so it spans both the patch and the refresh. Loading from
    // the library already holds one when it gets here, so the scopes nest; pasting has only this
    // one.
    StructuralChangeScope guard(context);
    applyPatch(context.root, text, readInt(payload, "dropX"), readInt(payload, "dropY"),
               context.undoManager, loadModeOf(payload));
    context.fullRefresh(refreshReason);
}

// {index, name} of every selected track; empty when a function is missing.
juce::var selectedTrackRecords()
{
    juce::Array<juce::var> records;
    if (!ReaperApi::bound(ReaperApi::CountSelectedTracks, ReaperApi::GetSelectedTrack,
                          ReaperApi::GetSetMediaTrackInfo_String, ReaperApi::CountTracks,
                          ReaperApi::GetTrack))
        return records;

    const int selected = ReaperApi::CountSelectedTracks(nullptr);
    for (int i = 0; i < selected; ++i)
    {
        auto* track = ReaperApi::GetSelectedTrack(nullptr, i);
        if (track == nullptr)
            continue;
        // The host gives a track pointer, so the index is found by comparing it with each track in
        // turn. It counts from zero while the fallback name counts from one: an unnamed track at
        // index 2 is called "Track 3".
        int index = -1;
        const int trackCount = ReaperApi::CountTracks(nullptr);
        for (int j = 0; j < trackCount && index < 0; ++j)
            if (ReaperApi::GetTrack(nullptr, j) == track)
                index = j;
        auto name = readTrackName(track);
        if (name.isEmpty())
            name = "Track " + juce::String(index + 1);
        // The object is reference counted; wrapping it in a var below takes ownership, so it is
        // not deleted by hand.
        auto* record = new juce::DynamicObject();
        record->setProperty("index", index);
        record->setProperty("name", name);
        records.add(juce::var(record));
    }
    return records;
}

// The value must be an array, since the pointer is used unchecked; both callers test that first.
juce::StringArray idsOf(const juce::var& nodeIds)
{
    juce::StringArray ids;
    for (const auto& id : *nodeIds.getArray())
        ids.add(id.toString());
    return ids;
}
} // namespace

namespace page_events
{
void onGetAllPatches(EventContext& context, const juce::var&)
{
    sendPatchesToPage(context);
}

void onSavePatch(EventContext& context, const juce::var& payload)
{
    // The browser's copy of a record lacks a picture that was still being
    // made when the browser received the record; the file's stays.
    sendLibraryAfter(context,
                     savePatch(dataFolder(context), payload, {}, PreviewOnSave::keptWhenAbsent));
}

void onSavePatchPreview(EventContext& context, const juce::var& payload)
{
    sendLibraryAfter(context, savePatchPreview(dataFolder(context), readText(payload, "id"),
                                               readValue(payload, "createdAt"),
                                               readText(payload, "preview")));
}

// The library is listed again only after a deletion that succeeded.
void onDeletePatch(EventContext& context, const juce::var& payload)
{
    if (deletePatchFile(dataFolder(context), readText(payload, "id")))
        sendPatchesToPage(context);
}

void onCapturePatchData(EventContext& context, const juce::var& payload)
{
    const auto& nodeIds = readValue(payload, "nodeIds");
    if (!nodeIds.isArray())
        return;
    // Nodes that yield no patch text end the request here, before a record is built or saved.
    const auto text = capturePatch(context.root, idsOf(nodeIds));
    if (text.isEmpty())
        return;

    auto* record = new juce::DynamicObject();
    // Holds the reference that keeps the record alive while it is filled through the raw pointer.
    juce::var recordValue(record);
    if (auto* meta = readValue(payload, "meta").getDynamicObject())
        for (const auto& property : meta->getProperties())
            record->setProperty(property.name, property.value);
    // Set after the meta properties are copied, so a "data" among them is replaced by the captured
    // text.
    record->setProperty("data", text);
    sendLibraryAfter(context, savePatch(dataFolder(context), recordValue));
}

void onLoadPatchData(EventContext& context, const juce::var& payload)
{
    // Taken before the lookup, so reading the record falls within the scope too.
    StructuralChangeScope guard(context);
    const auto record = findPatchRecord(dataFolder(context), readText(payload, "patchId"));
    // A record without "data" gives empty text, and then nothing is loaded or refreshed.
    const auto text = record["data"].toString();
    if (text.isNotEmpty())
        loadPatchText(context, payload, text, "loadPatchData");
}

void onOpenPatchFolder(EventContext& context, const juce::var&)
{
    const auto folder = patchFilesFolderIn(dataFolder(context));
    if (folder == juce::File())
        return;
    // Makes sure there is a folder to show even before the first patch is saved; an existing one
    // is left alone.
    folder.createDirectory();
    openFolder(*context.extension.launcher, folder);
}

void onGetSelectedTracks(EventContext& context, const juce::var&)
{
    context.runInPage(base64EventScript("selectedTracksInfo",
                                        json_text::toMultiLineString(selectedTrackRecords())));
}

void onCopyNodes(EventContext& context, const juce::var& payload)
{
    const auto& nodeIds = readValue(payload, "nodeIds");
    // An empty selection keeps what was copied before.
    if (!nodeIds.isArray() || nodeIds.getArray()->isEmpty())
        return;
    // The capture replaces the clipboard even when it is empty, and pasting then does nothing.
    context.clipboardPatch = capturePatch(context.root, idsOf(nodeIds));
}

void onPasteNodes(EventContext& context, const juce::var& payload)
{
    if (context.clipboardPatch.isEmpty())
        return;
    // The clipboard is not cleared, so the same nodes can be pasted repeatedly.
    loadPatchText(context, payload, context.clipboardPatch, "pasteNodes");
}
} // namespace page_events
