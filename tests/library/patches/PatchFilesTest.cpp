// The patch library on disk and its page events: file names for new records,
// rewriting by id, files that hold no record, capture and load through the
// library, copy and paste of nodes, REAPER's selected tracks, and opening
// the library's folder.

#include "PatchProject.h"

#include "editing/library/patches/PatchCapture.h"
#include "handlers/events/PatchEvents.h"
#include "editing/library/patches/PatchFiles.h"
#include "foundation/files/ReadFile.h"
#include "foundation/host/TrackName.h"
#include "foundation/state/SafeJson.h"
#include "support/RecordingLauncher.h"
#include "support/VarObject.h"
#include "unit/PageScriptRunner.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace
{
using test_support::object;

juce::var record(const juce::String& id, const juce::String& name)
{
    return object({{"id", id}, {"name", name}, {"category", "user"}, {"favorite", false}});
}

juce::var array(std::initializer_list<juce::var> items)
{
    return juce::Array<juce::var>(items);
}

// Records compare by their JSON text: keys, order and values.
juce::String json(const juce::var& value)
{
    return json_text::toString(value);
}

// What the page reads from a Base64 event script: {type, value}.
juce::var seenByPage(const juce::String& script)
{
    const auto reply = page_script::runBase64Reply(script);
    EXPECT_TRUE(reply.isObject() && reply.hasProperty("type")) << script;
    return reply;
}

class PatchFiles : public PatchProject
{
protected:
    PatchFiles()
    {
        data = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("ferrulo-patch-data", "", false);
        data.createDirectory();
        page.extension->presetsFolder = data;
    }
    ~PatchFiles() override { data.deleteRecursively(); }

    juce::File folder() const { return patchFilesFolderIn(data); }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder().findChildFiles(juce::File::findFiles, false, "*"))
            names.add(f.getFileName());
        names.sort(true);
        return names;
    }

    juce::var library() const { return juce::JSON::parse(listPatchFiles(data)); }

    // The library the page last received.
    juce::var lastLibrary()
    {
        EXPECT_FALSE(page.scripts.isEmpty());
        if (page.scripts.isEmpty())
            return {};
        const auto reply = seenByPage(page.scripts[page.scripts.size() - 1]);
        EXPECT_EQ(reply["type"].toString(), "patchesLoaded");
        return reply["value"];
    }

    juce::File data;
};
} // namespace

TEST_F(PatchFiles, NewRecordsAreNamedAfterTheirNameWithNumbersOnClashes)
{
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"a/b:c?", "a_b_c_.frpatch"},
        {"<x>*|\\\"", "_x_____.frpatch"},
        {"   ", "Untitled.frpatch"},
        {"  Pad  ", "Pad.frpatch"},
        {"\xc3\x89t\xc3\xa9, 1.5 (warm)", "\xc3\x89t\xc3\xa9, 1.5 (warm).frpatch"},
        {"Bass", "Bass.frpatch"},
        {"Bass", "Bass 2.frpatch"},
        {"Bass", "Bass 3.frpatch"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const juce::String name{juce::CharPointer_UTF8(c.name)};
        const juce::String file{juce::CharPointer_UTF8(c.file)};
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(savePatchFile(data, record("patch-" + juce::String(++n), name)));
        EXPECT_TRUE(folder().getChildFile(file).existsAsFile()) << fileNames().joinIntoString("|");
    }
    EXPECT_EQ(fileNames().size(), n);
}

// A new record's name is claimed in one step with its write: a name another
// process takes between the choice and the write (the test takes it at that
// point) is never replaced, and the save takes the next one; a folder made
// there stops the save. The library the save returns is the one a listing
// then reads, whichever name it took, the names taken meanwhile included.
TEST_F(PatchFiles, ANewRecordTakesTheFirstNameNoOtherProcessTookMeanwhile)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> before;         // files there before the save
        std::vector<const char*> takenMeanwhile; // made just before their claim
        const char* expected;
    };
    const Case cases[] = {
        {"a free name", {}, {}, "Bass.frpatch"},
        {"a name taken before", {"Bass.frpatch"}, {}, "Bass 2.frpatch"},
        {"a name taken meanwhile", {}, {"Bass.frpatch"}, "Bass 2.frpatch"},
        {"the next taken meanwhile too",
         {"Bass.frpatch"},
         {"Bass 2.frpatch", "Bass 3.frpatch"},
         "Bass 4.frpatch"},
        {"a name taken meanwhile that sorts after others",
         {"Alpha.frpatch", "Zulu.frpatch"},
         {"Bass.frpatch"},
         "Bass 2.frpatch"},
        // A folder in the way is passed over as a file is.
        {"a folder there before", {"Bass.frpatch/"}, {}, "Bass 2.frpatch"},
        {"a folder made meanwhile", {"Bass 2.frpatch/"}, {"Bass.frpatch/"}, "Bass 3.frpatch"},
    };
    const auto theirs = json_text::toMultiLineString(record("patch-theirs", "Theirs"));
    const auto make = [this, &theirs](const juce::String& name)
    {
        if (name.endsWithChar('/'))
            ASSERT_TRUE(folder().getChildFile(name.dropLastCharacters(1)).createDirectory());
        else
            ASSERT_TRUE(folder().getChildFile(name).replaceWithText(theirs));
    };
    const auto isKept = [this, &theirs](const juce::String& name)
    {
        const auto file = folder().getChildFile(name.trimCharactersAtEnd("/"));
        return name.endsWithChar('/') ? file.isDirectory() : file.loadFileAsString() == theirs;
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder().deleteRecursively();
        ASSERT_TRUE(folder().createDirectory());
        for (const auto* name : c.before)
            make(name);
        juce::StringArray claims;
        const auto mine = record("patch-" + juce::String(++n), "Bass");
        const auto save =
            savePatch(data, mine,
                      [&](const juce::File& file)
                      {
                          claims.add(file.getFileName());
                          for (const auto* name : c.takenMeanwhile)
                              if (juce::String(name).trimCharactersAtEnd("/") == file.getFileName())
                                  make(name);
                      });

        juce::StringArray expectedFiles;
        for (const auto& list : {c.before, c.takenMeanwhile})
            for (const auto* name : list)
                if (!juce::String(name).endsWithChar('/'))
                    expectedFiles.add(name);
        expectedFiles.add(c.expected);
        expectedFiles.sort(true);
        EXPECT_EQ(fileNames(), expectedFiles) << "no temporary file is left";
        for (const auto* name : c.before)
            EXPECT_TRUE(isKept(name)) << name;

        EXPECT_TRUE(save.saved);
        for (const auto* name : c.takenMeanwhile)
            EXPECT_TRUE(isKept(name)) << name << " is not replaced";
        EXPECT_EQ(folder().getChildFile(c.expected).loadFileAsString(),
                  json_text::toMultiLineString(mine));
        EXPECT_EQ(claims[claims.size() - 1], c.expected);
        // The save read the library before the other process wrote; its
        // reply lists the other's files all the same, as a listing does.
        EXPECT_EQ(save.library, listPatchFiles(data));
    }
}

// Another process changes the library between this save's reading and its
// write (the test does it just before the claim): the library the save
// returns is the folder as a listing reads it after the save, the record
// just saved in it; a file rewritten to the same size is read again too.
TEST_F(PatchFiles, TheLibraryASaveReturnsHoldsWhatAnotherProcessChangedMeanwhile)
{
    struct Case
    {
        const char* what;
        std::function<void(const juce::File& folder)> meanwhile;
    };
    const auto write = [](const juce::File& file, const juce::var& r)
    { ASSERT_TRUE(file.replaceWithText(json_text::toMultiLineString(r))); };
    const Case cases[] = {
        {"a record saved under another name", [&](const juce::File& f)
         { write(f.getChildFile("Zulu.frpatch"), record("p-z", "Zulu")); }},
        {"a record rewritten to the same size", [&](const juce::File& f)
         { write(f.getChildFile("Alpha.frpatch"), record("p-alpha", "Alphb")); }},
        {"a record deleted",
         [](const juce::File& f) { ASSERT_TRUE(f.getChildFile("Mid.frpatch").deleteFile()); }},
        {"a record broken", [](const juce::File& f)
         { ASSERT_TRUE(f.getChildFile("Mid.frpatch").replaceWithText("{")); }},
        {"a broken file mended",
         [&](const juce::File& f) { write(f.getChildFile("broken.frpatch"), record("p-b", "B")); }},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder().deleteRecursively();
        ASSERT_TRUE(folder().createDirectory());
        write(folder().getChildFile("Alpha.frpatch"), record("p-alpha", "Alpha"));
        write(folder().getChildFile("Mid.frpatch"), record("p-mid", "Mid"));
        ASSERT_TRUE(folder().getChildFile("broken.frpatch").replaceWithText("{"));
        const auto before = listPatchFiles(data);

        const auto id = "patch-" + juce::String(++n);
        const auto save =
            savePatch(data, record(id, "Kilo"), [&](const juce::File&) { c.meanwhile(folder()); });
        ASSERT_TRUE(save.saved);
        EXPECT_EQ(save.library, listPatchFiles(data));
        EXPECT_NE(listPatchFiles(data), before);
        EXPECT_TRUE(save.library.contains("\"" + id + "\""));
    }
}

// The library a save returns (and the page is sent) comes from the save's
// own reading of the folder: it is the text a listing reads afterwards, for
// a rewrite, a new file between others, and records whose numbers or text
// a file does not hold as given.
TEST_F(PatchFiles, TheLibraryASaveReturnsIsWhatAListingThenReads)
{
    ASSERT_TRUE(folder().createDirectory());
    ASSERT_TRUE(folder().getChildFile("broken.frpatch").replaceWithText("{"));
    ASSERT_TRUE(folder()
                    .getChildFile(".Kept.frpatch.3f2a91c0e5d4b7a6.tmp")
                    .replaceWithText(json_text::toMultiLineString(record("patch-tmp", "Tmp"))));
    for (const auto* name : {"Alpha", "Mid", "Zulu"})
        ASSERT_TRUE(savePatchFile(data, record(juce::String("patch-") + name, name)));

    const juce::var saves[] = {
        record("patch-Mid", "Renamed, kept in Mid"),
        record("patch-new", "Kilo"),
        record("patch-new-2", "Kilo"),
        object({{"id", "patch-numbers"},
                {"name", "Numbers"},
                {"x", 0.1 + 0.2},
                {"big", 1.0e300},
                {"createdAt", 1765800000123.0},
                {"text", juce::String::fromUTF8("line\r\nbreak \xf0\x9f\x8e\xb8 \"q\"")}}),
        record("patch-Alpha", "Alpha"),
    };
    for (const auto& saved : saves)
    {
        SCOPED_TRACE(json(saved).toStdString());
        const auto save = savePatch(data, saved);
        ASSERT_TRUE(save.saved);
        EXPECT_EQ(save.library, listPatchFiles(data));
    }
    EXPECT_EQ(library().size(), 6);
}

TEST_F(PatchFiles, ARecordWithAKnownIdRewritesItsFileAsReceived)
{
    ASSERT_TRUE(savePatchFile(data, record("patch-1", "Bass")));
    auto renamed = object({{"id", "patch-1"},
                           {"name", "Lead"},
                           {"zeta", "kept"},
                           {"favorite", true},
                           {"tags", array({"warm", "pad"})},
                           {"data", "<Patch/>"}});
    ASSERT_TRUE(savePatchFile(data, renamed));

    EXPECT_EQ(fileNames(), juce::StringArray({"Bass.frpatch"}));
    const auto text = folder().getChildFile("Bass.frpatch").loadFileAsString();
    EXPECT_EQ(text, json_text::toMultiLineString(renamed));
    EXPECT_TRUE(text.contains("\r\n"));
    const auto stored = juce::JSON::parse(text);
    ASSERT_TRUE(stored.isObject());
    juce::StringArray keys;
    for (const auto& p : stored.getDynamicObject()->getProperties())
        keys.add(p.name.toString());
    EXPECT_EQ(keys, juce::StringArray({"id", "name", "zeta", "favorite", "tags", "data"}));
}

// The picture made for a save reaches the file later: only "preview" is
// added, and only to the save it was made for; the browser's own saves of the
// record keep it.
TEST_F(PatchFiles, APictureIsAddedToItsOwnSaveAloneAndTheBrowsersSavesKeepIt)
{
    const juce::String png = "data:image/png;base64,iVBORw0KGgo=";
    const auto saved = [](const juce::String& name, juce::int64 createdAt)
    {
        return object({{"id", "patch-1"},
                       {"name", name},
                       {"favorite", false},
                       {"createdAt", createdAt},
                       {"data", "<Patch/>"}});
    };
    const auto picture = [](const juce::var& createdAt, const juce::var& preview) {
        return object({{"id", "patch-1"}, {"createdAt", createdAt}, {"preview", preview}});
    };
    const auto file = folder().getChildFile("Bass.frpatch");

    // No library yet: nothing is written, no folder made.
    send(page_events::onSavePatchPreview, picture(100, png));
    EXPECT_FALSE(folder().exists());
    EXPECT_TRUE(page.scripts.isEmpty());

    ASSERT_TRUE(savePatchFile(data, saved("Bass", 100)));
    send(page_events::onSavePatchPreview, picture(100, png));
    const auto withPicture = object({{"id", "patch-1"},
                                     {"name", "Bass"},
                                     {"favorite", false},
                                     {"createdAt", 100},
                                     {"preview", png},
                                     {"data", "<Patch/>"}});
    EXPECT_EQ(file.loadFileAsString(), json_text::toMultiLineString(withPicture));
    EXPECT_EQ(json(lastLibrary()), json(array({withPicture})));

    // The star and the edited information: the page's copy without the picture.
    auto starred = saved("Lead", 100);
    starred.getDynamicObject()->setProperty("favorite", true);
    send(page_events::onSavePatch, starred);
    EXPECT_EQ(findPatchRecord(data, "patch-1")["preview"].toString(), png);
    EXPECT_EQ(findPatchRecord(data, "patch-1")["name"].toString(), "Lead");

    // Pictures that are refused, or were made for a save that is no longer the
    // file's; one too large for a patch file says so, the patch saved without it.
    const auto huge = png + juce::String(std::string((size_t)largestReadableFileBytes, 'A'));
    const struct
    {
        const char* why;
        juce::var payload;
        const char* console;
    } refused[] = {
        {"not a PNG", picture(100, "data:image/svg+xml;base64,PHN2Zy8+"), ""},
        {"not text", picture(100, 7), ""},
        {"another save", picture(99, png), ""},
        {"no createdAt", object({{"id", "patch-1"}, {"preview", png}}), ""},
        {"unknown id", object({{"id", "patch-2"}, {"createdAt", 100}, {"preview", png}}), ""},
        {"too large", picture(200, huge),
         "[Quorvel] The picture of the patch \"Bass\" was not added: it would be larger than a "
         "patch file that can be read back. The patch is saved without it.\n"},
    };
    // An Overwrite since: a new capture replaces the whole record, its picture too.
    ASSERT_TRUE(savePatchFile(data, saved("Bass", 200)));
    const auto overwritten = file.loadFileAsString();
    EXPECT_FALSE(overwritten.contains("preview"));
    for (const auto& c : refused)
    {
        ReaperApi::ShowConsoleMsg("");
        page.scripts.clear();
        send(page_events::onSavePatchPreview, c.payload);
        EXPECT_EQ(file.loadFileAsString(), overwritten) << c.why;
        EXPECT_EQ(fileNames(), juce::StringArray({"Bass.frpatch"})) << c.why;
        EXPECT_TRUE(page.scripts.isEmpty()) << c.why;
        EXPECT_EQ(sim.console(), std::string(c.console)) << c.why;
    }
    // The browser's own save of a record that large is a patch not saved.
    ReaperApi::ShowConsoleMsg("");
    auto hugeRecord = saved("Bass", 200);
    hugeRecord.getDynamicObject()->setProperty("preview", huge);
    send(page_events::onSavePatch, hugeRecord);
    EXPECT_EQ(file.loadFileAsString(), overwritten);
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_EQ(sim.console(), "[Quorvel] The patch \"Bass\" was not saved: it would be larger "
                             "than a patch file that can be read back.\n");

    // Deleted meanwhile: no file is written.
    send(page_events::onDeletePatch, object({{"id", "patch-1"}}));
    page.scripts.clear();
    send(page_events::onSavePatchPreview, picture(200, png));
    EXPECT_TRUE(fileNames().isEmpty());
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(PatchFiles, RecordsWithoutNameOrIdAreNotWritten)
{
    EXPECT_FALSE(savePatchFile(data, record("", "Bass")));
    EXPECT_FALSE(savePatchFile(data, record("patch-1", "")));
    EXPECT_FALSE(savePatchFile(data, juce::var("text")));
    EXPECT_FALSE(savePatchFile(juce::File(), record("patch-1", "Bass")));
    EXPECT_TRUE(fileNames().isEmpty());

    send(page_events::onSavePatch, record("", "Bass"));
    EXPECT_TRUE(page.scripts.isEmpty());
}

// A page other than the editor's may send a record whose id or name is not
// text: it is refused with a console line, and nothing is written or sent.
// Control characters of a name are left out of its new file's name; the
// record keeps its name as given.
TEST_F(PatchFiles, ARecordWhoseIdOrNameIsNotTextIsRefusedAndControlCharactersStayOutOfFileNames)
{
    const struct
    {
        const char* payload;
        const char* file; // nullptr: refused
    } cases[] = {
        {R"({"id": {}, "name": []})", nullptr},
        {R"({"id": "p-1", "name": ["Bass"]})", nullptr},
        {R"({"id": "p-1", "name": {"text": "Bass"}})", nullptr},
        {R"({"id": "p-1", "name": 5})", nullptr},
        {R"({"id": 7, "name": "Seven"})", nullptr},
        {R"({"id": true, "name": "True"})", nullptr},
        {R"({"id": ["p-1"], "name": "Bass"})", nullptr},
        {R"({"id": "p-1", "name": "A\u0001B"})", "AB.frpatch"},
        {R"({"id": "p-2", "name": "Line\nbreak"})", "Linebreak.frpatch"},
        {R"({"id": "p-3", "name": "\tTab\tbed\r"})", "Tabbed.frpatch"},
        {R"({"id": "p-4", "name": "\n\u0007\u007f\u0085"})", "Untitled.frpatch"},
        {R"({"id": "p-5", "name": "Bell \u0007 1"})", "Bell  1.frpatch"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.payload);
        const auto payload = juce::JSON::parse(c.payload);
        ASSERT_TRUE(payload.isObject());
        ReaperApi::ShowConsoleMsg("");
        page.scripts.clear();
        const auto before = fileNames();
        send(page_events::onSavePatch, payload);
        if (c.file == nullptr)
        {
            EXPECT_EQ(fileNames(), before);
            EXPECT_TRUE(page.scripts.isEmpty());
            EXPECT_EQ(sim.console(), "[Quorvel] A patch was not saved: its \"id\" and \"name\" "
                                     "must be texts.\n");
            continue;
        }
        EXPECT_EQ(sim.console(), "");
        EXPECT_EQ(json(juce::JSON::parse(folder().getChildFile(c.file))), json(payload));
        const auto listed = lastLibrary();
        ASSERT_TRUE(listed.isArray());
        EXPECT_TRUE(std::any_of(listed.getArray()->begin(), listed.getArray()->end(),
                                [&payload](const juce::var& r)
                                { return json(r) == json(payload); }));
    }
    EXPECT_FALSE(folder().getChildFile("[Array].frpatch").exists());
}

// Files named with control characters, as an earlier version or the user
// named them, are listed, loaded from and deleted as any other.
TEST_F(PatchFiles, FilesNamedWithControlCharactersStayListedLoadableAndDeletable)
{
    const auto odd = record("p-odd", "Odd\x01\n\tname");
    folder().createDirectory();
    const auto file = folder().getChildFile("Odd\x01\n\tname.frpatch");
    ASSERT_TRUE(file.replaceWithText(json_text::toMultiLineString(odd)));

    send(page_events::onGetAllPatches, {});
    EXPECT_EQ(json(lastLibrary()), json(array({odd})));
    EXPECT_EQ(json(findPatchRecord(data, "p-odd")), json(odd));
    ASSERT_TRUE(savePatchFile(data, odd));
    EXPECT_EQ(fileNames(), juce::StringArray(file.getFileName()));
    page.scripts.clear();
    send(page_events::onDeletePatch, object({{"id", "p-odd"}}));
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(json(lastLibrary()), "[]");
}

TEST_F(PatchFiles, FilesThatHoldNoRecordAreSkippedByEveryReader)
{
    folder().createDirectory();
    const auto write = [this](const char* name, const char* text)
    { ASSERT_TRUE(folder().getChildFile(name).replaceWithText(text)); };
    write("array.frpatch", R"([{"id": "patch-x", "name": "In an array"}])");
    write("broken.frpatch", R"({"id": "patch-x", "name": )");
    write("number.frpatch", "42");
    write("other.json", R"({"id": "patch-x", "name": "Not a patch file"})");
    ASSERT_TRUE(savePatchFile(data, record("patch-1", "Good")));
    EXPECT_FALSE(savePatchFile(data, array({record("patch-2", "In an array")})));

    EXPECT_EQ(json(library()), json(array({record("patch-1", "Good")})));
    // Never matched by id: a save of "patch-x" makes a new file, a delete of
    // the new record leaves the bad files alone.
    ASSERT_TRUE(savePatchFile(data, record("patch-x", "New")));
    EXPECT_TRUE(folder().getChildFile("New.frpatch").existsAsFile());
    EXPECT_TRUE(deletePatchFile(data, "patch-x"));
    EXPECT_FALSE(deletePatchFile(data, "patch-x"));
    EXPECT_FALSE(deletePatchFile(data, ""));
    EXPECT_EQ(fileNames(), juce::StringArray({"array.frpatch", "broken.frpatch", "Good.frpatch",
                                              "number.frpatch", "other.json"}));

    send(page_events::onGetAllPatches, {});
    EXPECT_EQ(json(lastLibrary()), json(array({record("patch-1", "Good")})));
}

// A save stopped after writing its hidden temporary file and before moving
// it over the record's file leaves that file, holding a whole record.
TEST_F(PatchFiles, AWritesLeftoverTemporaryFileIsNeverListedAndGoesAtTheNextRead)
{
    ASSERT_TRUE(savePatchFile(data, record("p-mine", "Mine")));
    const auto write = [this](const char* name, const char* id)
    {
        ASSERT_TRUE(folder().getChildFile(name).replaceWithText(
            json_text::toMultiLineString(record(id, "Mine, renamed"))));
    };
    const auto leftovers = [&write]
    {
        write(".Mine.frpatch.3f2a91c0e5d4b7a6.tmp", "p-mine");
        write(".New.frpatch.00000000000000a7.tmp", "p-new");
    };
    leftovers();
    // Files of other forms are the user's, and stay.
    write(".Mine.frpatch", "p-hidden");
    write("Mine_temp3f2a.frpatch", "p-visible");
    write("notes.txt.3f2a91c0e5d4b7a6.tmp", "p-notes");
    const juce::StringArray usersFiles{".Mine.frpatch", "Mine_temp3f2a.frpatch",
                                       "notes.txt.3f2a91c0e5d4b7a6.tmp"};

    const auto ids = [](const juce::var& records)
    {
        juce::StringArray found;
        for (const auto& r : *records.getArray())
            found.add(r["id"].toString());
        found.sort(false);
        return found;
    };
    EXPECT_EQ(ids(library()), juce::StringArray("p-hidden", "p-mine", "p-visible"));
    EXPECT_EQ(fileNames(),
              juce::StringArray(".Mine.frpatch", "Mine.frpatch", "Mine_temp3f2a.frpatch",
                                "notes.txt.3f2a91c0e5d4b7a6.tmp"));

    // "Delete" finds the real file, not a leftover copy of its record.
    leftovers();
    EXPECT_TRUE(deletePatchFile(data, "p-mine"));
    EXPECT_EQ(fileNames(), usersFiles);
    EXPECT_FALSE(deletePatchFile(data, "p-mine"));

    // The page's listing.
    leftovers();
    send(page_events::onGetAllPatches, {});
    EXPECT_EQ(ids(lastLibrary()), juce::StringArray("p-hidden", "p-visible"));
    EXPECT_EQ(fileNames(), usersFiles);

    // A save of a new record, and of one with a leftover.
    leftovers();
    ASSERT_TRUE(savePatchFile(data, record("p-new", "New")));
    EXPECT_EQ(fileNames(), juce::StringArray(".Mine.frpatch", "Mine_temp3f2a.frpatch",
                                             "New.frpatch", "notes.txt.3f2a91c0e5d4b7a6.tmp"));
}

// Patches whose names look like another patch's temporary file, as earlier
// versions and the framework named them ("<name>_temp<hex>", hidden or not),
// are the user's: saving, saving again and listing keep each of them, on disk
// and in the list, under the name the user gave.
TEST_F(PatchFiles, PatchesNamedLikeAnotherPatchsTemporaryFileAreKept)
{
    const char* const names[] = {"Riser_temp1", "Riser_tempfade", ".beat_temp2",
                                 ".Riser_temp3f2a91c0", "Riser_temp1a_2"};
    int n = 0;
    for (const auto* name : names)
        ASSERT_TRUE(savePatchFile(data, record("p-user-" + juce::String(++n), name)));

    ASSERT_TRUE(savePatchFile(data, record("p-riser", "Riser")));
    ASSERT_TRUE(savePatchFile(data, record("p-riser", "Riser")));
    ASSERT_TRUE(savePatchFile(data, record("p-beat", "beat")));
    send(page_events::onGetAllPatches, {});

    juce::StringArray expectedFiles{"Riser.frpatch", "beat.frpatch"};
    juce::StringArray expectedNames{"Riser", "beat"};
    for (const auto* name : names)
    {
        expectedFiles.add(juce::String(name) + ".frpatch");
        expectedNames.add(name);
    }
    expectedFiles.sort(true);
    expectedNames.sort(false);
    EXPECT_EQ(fileNames(), expectedFiles);
    juce::StringArray listed;
    const auto library = lastLibrary();
    ASSERT_TRUE(library.isArray());
    for (const auto& r : *library.getArray())
        listed.add(r["name"].toString());
    listed.sort(false);
    EXPECT_EQ(listed, expectedNames);
}

// Every name the page's dialog accepts (any with a character that is not
// white space) is saved as a file directly in the folder; the record keeps
// the whole name, whatever the file name could hold.
TEST_F(PatchFiles, EveryNameIsSavedAsAFileInTheFolderAndTheRecordKeepsItWhole)
{
    const auto guitar = juce::String::fromUTF8("\xf0\x9f\x8e\xb8"); // 4 bytes
    const auto e = juce::String::fromUTF8("\xc3\xa9");              // 2 bytes
    const struct
    {
        juce::String name;
        juce::String file; // empty: only checked to fit
    } cases[] = {
        {"~", "~.frpatch"},
        {"~/Bass", "~_Bass.frpatch"},
        {"~root", "~root.frpatch"},
        {"~~", "~~.frpatch"},
        {".", "..frpatch"},
        {"..", "...frpatch"},
        {".Pad_temp1f", ".Pad_temp1f.frpatch"},
        {juce::String::repeatedString("a", 200),
         juce::String::repeatedString("a", 200) + ".frpatch"},
        {juce::String::repeatedString("b", 300),
         juce::String::repeatedString("b", 200) + ".frpatch"},
        {"x" + juce::String::repeatedString(e, 150),
         "x" + juce::String::repeatedString(e, 99) + ".frpatch"},
        {juce::String::repeatedString(guitar, 100),
         juce::String::repeatedString(guitar, 50) + ".frpatch"},
        {juce::String::repeatedString("c", 199) + " " + guitar,
         juce::String::repeatedString("c", 199) + ".frpatch"},
        {"~" + juce::String::repeatedString("d", 400), {}},
        {juce::String::repeatedString("b", 300),
         juce::String::repeatedString("b", 200) + " 2.frpatch"},
    };
    juce::Array<juce::var> saved;
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.substring(0, 40).toStdString());
        const auto added = record("patch-" + juce::String(++n), c.name);
        ASSERT_TRUE(savePatchFile(data, added));
        saved.add(added);
        if (c.file.isNotEmpty())
        {
            EXPECT_TRUE(fileNames().contains(c.file)) << fileNames().joinIntoString("|");
        }
        EXPECT_EQ(fileNames().size(), n) << fileNames().joinIntoString("|");
    }
    for (const auto& name : fileNames())
        EXPECT_LE(name.getNumBytesAsUTF8(), 255 - 22u) << name;

    // Found by id: read back whole, rewritten in place, deleted.
    for (const auto& added : saved)
        EXPECT_EQ(json(findPatchRecord(data, added["id"].toString())), json(added));
    auto renamed = record("patch-1", "~ again");
    ASSERT_TRUE(savePatchFile(data, renamed));
    EXPECT_EQ(folder().getChildFile("./~.frpatch").loadFileAsString(),
              json_text::toMultiLineString(renamed));
    for (const auto& added : saved)
        EXPECT_TRUE(deletePatchFile(data, added["id"].toString()));
    EXPECT_TRUE(fileNames().isEmpty());
}

// A file nested far too deep for the parser is skipped like any file that
// holds no record; a name written with \u escapes (as many tools write
// JSON) reaches the page as the characters it encodes.
TEST_F(PatchFiles, DeepFilesAreSkippedAndEscapedCharactersReachThePage)
{
    folder().createDirectory();
    const auto write = [this](const char* name, const juce::String& text)
    { ASSERT_TRUE(folder().getChildFile(name).replaceWithText(text)); };
    write("deep.frpatch",
          juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000));
    write("deep-inside.frpatch", R"({"id": "patch-deep", "name": "Deep", "data": )" +
                                     juce::String::repeatedString("{\"a\":", 100000) + "1" +
                                     juce::String::repeatedString("}", 100000) + "}");
    write("emoji.frpatch",
          R"({"id": "patch-emoji", "name": "Bass \ud83c\udfb8", "data": "<Patch/>"})");
    write("lone.frpatch",
          R"({"id": "patch-lone", "name": "A \ud83c B \udfb8", "data": "<Patch/>"})");

    send(page_events::onGetAllPatches, {});
    const auto records = lastLibrary();
    ASSERT_EQ(records.size(), 2) << json(records);
    EXPECT_EQ(records[0]["id"].toString(), "patch-emoji");
    EXPECT_EQ(records[0]["name"].toString(), juce::String::fromUTF8("Bass \xf0\x9f\x8e\xb8"));
    EXPECT_EQ(records[1]["name"].toString(),
              juce::String::fromUTF8("A \xef\xbf\xbd B \xef\xbf\xbd"));
    EXPECT_EQ(findPatchRecord(data, "patch-emoji")["name"].toString(),
              juce::String::fromUTF8("Bass \xf0\x9f\x8e\xb8"));

    // A record just within the reader's depth limit is listed, and the list
    // that holds it (one level deeper) hides no other record from loading.
    write("at-the-limit.frpatch", R"({"id": "patch-at-limit", "name": "At the limit", "x": )" +
                                      juce::String::repeatedString("[", safe_json::maxDepth - 1) +
                                      juce::String::repeatedString("]", safe_json::maxDepth - 1) +
                                      "}");
    send(page_events::onGetAllPatches, {});
    EXPECT_EQ(lastLibrary().size(), 3);
    EXPECT_EQ(findPatchRecord(data, "patch-emoji")["id"].toString(), "patch-emoji");
    EXPECT_EQ(findPatchRecord(data, "patch-at-limit")["name"].toString(), "At the limit");
}

TEST_F(PatchFiles, TheLibraryEventsAnswerOnlyWhenSomethingChanged)
{
    send(page_events::onGetAllPatches, {});
    EXPECT_EQ(json(lastLibrary()), "[]");

    send(page_events::onSavePatch, record("patch-1", "Bass"));
    EXPECT_EQ(json(lastLibrary()), json(array({record("patch-1", "Bass")})));

    page.scripts.clear();
    send(page_events::onDeletePatch, object({{"id", "patch-2"}}));
    EXPECT_TRUE(page.scripts.isEmpty());
    send(page_events::onDeletePatch, object({{"id", "patch-1"}}));
    EXPECT_EQ(json(lastLibrary()), "[]");
    EXPECT_TRUE(fileNames().isEmpty());
}

TEST_F(PatchFiles, CaptureStoresTheCapturedPatchAndLoadPlacesIt)
{
    addKnob("knob-a", 0, 1).setProperty(IDs::Name, filterFx, nullptr);
    send(page_events::onCapturePatchData,
         object({{"nodeIds", array({"knob-a", "macro-1"})},
                 {"meta", object({{"id", "patch-1"}, {"name", "Filter"}, {"data", "meta's"}})}}));
    const auto stored = lastLibrary();
    ASSERT_EQ(stored.size(), 1);
    const auto text = stored[0]["data"].toString();
    EXPECT_EQ(text, capturePatch(page.root, {"knob-a", "macro-1"}));
    EXPECT_EQ(stored[0]["name"].toString(), "Filter");

    const int knobsBefore = params().getNumChildren();
    const int fxBefore = ReaperApi::TrackFX_GetCount(synth);
    selectTracks({0});
    send(page_events::onLoadPatchData,
         object({{"patchId", "patch-1"}, {"dropX", 120.7}, {"dropY", 40}, {"loadMode", ""}}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"loadPatchData"}));
    EXPECT_FALSE(page.structuralChangeGuard);
    EXPECT_EQ(steps(), juce::StringArray({"Import Patch"}));
    ASSERT_EQ(params().getNumChildren(), knobsBefore + 1);
    EXPECT_EQ(ReaperApi::TrackFX_GetCount(synth), fxBefore + 1) << "on-track: the selected track";

    // Unknown ids and records without data change nothing.
    ASSERT_TRUE(savePatchFile(data, record("patch-2", "Empty")));
    for (const char* id : {"patch-9", "patch-2", ""})
        send(page_events::onLoadPatchData, object({{"patchId", id}}));
    EXPECT_EQ(page.refreshes.size(), 1);
    EXPECT_EQ(params().getNumChildren(), knobsBefore + 1);
}

TEST_F(PatchFiles, CopyOncePasteTwiceGivesTwoSetsOfFreshNodes)
{
    addKnob("knob-a", 0, 1).setProperty(IDs::Name, filterFx, nullptr);
    send(page_events::onPasteNodes, object({}));
    EXPECT_TRUE(page.refreshes.isEmpty()) << "nothing copied yet";

    send(page_events::onCopyNodes, object({{"nodeIds", array({"knob-a", "macro-1"})}}));
    const auto copied = page.clipboardPatch;
    EXPECT_EQ(copied, capturePatch(page.root, {"knob-a", "macro-1"}));
    send(page_events::onCopyNodes, object({{"nodeIds", array({})}}));
    send(page_events::onCopyNodes, object({{"nodeIds", "knob-a"}}));
    EXPECT_EQ(page.clipboardPatch, copied);

    for (int i = 0; i < 2; ++i)
        send(page_events::onPasteNodes, object({{"dropX", 400.9}, {"dropY", 200}}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"pasteNodes", "pasteNodes"}));
    EXPECT_EQ(steps(), juce::StringArray({"Import Patch", "Import Patch"}));
    EXPECT_EQ(page.clipboardPatch, copied);
    EXPECT_FALSE(page.structuralChangeGuard);

    std::set<juce::String> ids;
    for (const auto& group : {macros(), params()})
        for (const auto& node : group)
            EXPECT_TRUE(ids.insert(node["id"].toString()).second) << node["id"].toString();
    EXPECT_EQ(macros().getNumChildren(), 3);
    EXPECT_EQ(params().getNumChildren(), 3);
}

TEST_F(PatchFiles, SelectedTracksAreSentWithTheirIndexAndName)
{
    growProjectTo(6);
    setTrackName(track(2), "Drums");
    const struct
    {
        const char* name;
        std::vector<int> selected;
        juce::var expected;
    } cases[] = {
        {"named and unnamed",
         {2, 5},
         array({object({{"index", 2}, {"name", "Drums"}}),
                object({{"index", 5}, {"name", "Track 6"}})})},
        {"nothing selected", {}, array({})},
        {"the first track", {0}, array({object({{"index", 0}, {"name", "Synth"}})})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        selectTracks(c.selected);
        page.scripts.clear();
        send(page_events::onGetSelectedTracks, {});
        ASSERT_EQ(page.scripts.size(), 1);
        const auto reply = seenByPage(page.scripts[0]);
        EXPECT_EQ(reply["type"].toString(), "selectedTracksInfo");
        EXPECT_EQ(json(reply["value"]), json(c.expected));
    }
}

TEST_F(PatchFiles, OpenPatchFolderMakesTheFolderAndOpensItThroughTheLauncher)
{
    auto recording = std::make_unique<RecordingLauncher>();
    auto& launches = recording->launches;
    page.extension->launcher = std::move(recording);

    send(page_events::onOpenPatchFolder, {});
    EXPECT_TRUE(folder().isDirectory());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0], openerArguments(folder().getFullPathName()));
    EXPECT_TRUE(page.scripts.isEmpty());
}
