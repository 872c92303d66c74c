// A state restore deletes the carrier scripts of the instance's own project
// that no restored node owns, and nothing else.

#include "InProcessReaper.h"
#include "ScopedUnbind.h"

#include "modulation/carriers/JsfxCarrierPaths.h"
#include "foundation/host/ReaperApi.h"
#include "support/StateBlobBytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;

// Loads states into instances and compares the files left on disk with those expected.
// writeScripts fills the folder that folderOf derives from a project path, blobWithMacros builds a
// state whose node ids own some of the scripts, and filesIn lists what remains after restore.
// Scripts are written before the restore, since that call does the deleting. Other tests take away
// something the clean-up depends on, such as the Macros node, the binding or the open project, and
// then expect everyScript.
const std::string macroA = "macro-0000000000000000000000000000000a";
const std::string lfoB = "lfo-0000000000000000000000000000000b";

// A restored state whose "Macros" holds the given nodes (each with a link
// entry below it, whose id owns no script).
std::vector<std::uint8_t> blobWithMacros(const std::vector<std::string>& ids)
{
    // An empty list still writes the Macros element, which says that no node owns a script. That
    // is different from a state without Macros, which says nothing about ownership.
    std::string text = "<Ferrulo theme=\"restored\"><Params/><Macros Assign=\"-1\">";
    for (const auto& id : ids)
        text += "<Macro1 id=\"" + id + "\"><Param1 id=\"control-" + id + "\"/></Macro1>";
    return state_blob_bytes::make(text + "</Macros><Comments/><Slots/></Ferrulo>");
}

void restore(AudioPluginAudioProcessor& processor, const std::vector<std::uint8_t>& blob)
{
    processor.setStateInformation(blob.data(), static_cast<int>(blob.size()));
}

class StateRestoreCarrierScripts : public InProcessReaper
{
protected:
    StateRestoreCarrierScripts()
    {
        // Set before any test binds an instance, so the first project already has the path from
        // which its script folder is derived.
        reaper.setProjectPath(reaper.currentProject(), "/music/Demo.RPP");
    }

    fs::path folderOf(const std::string& projectPath) const
    {
        return jsfxProjectFolderFor(juce::String(resource.path()), projectPath)
            .getFullPathName()
            .toStdString();
    }

    // Scripts of both nodes, a hidden temporary file a failed write left, a
    // file of another kind and a script in a subfolder.
    void writeScripts(const fs::path& folder) const
    {
        for (const auto& name : {macroA + ".jsfx", lfoB + ".jsfx", "." + macroA + "_temp3f2a.jsfx",
                                 std::string("notes.txt"), "sub/" + lfoB + ".jsfx"})
        {
            // Creates the project folder and, for the last name, "sub" as well; an existing folder
            // is no error.
            fs::create_directories((folder / name).parent_path());
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before a restore looks at the folder.
            std::ofstream(folder / name, std::ios::binary) << "desc:Quorvel x\r\n";
        }
    }

    static std::vector<std::string> filesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), folder).string());
        // Directory iteration has no fixed order, so sorting is what makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Has to list what writeScripts creates, in the sorted order of filesIn: "." comes before the
    // letters, then lfo, macro, notes and sub.
    std::vector<std::string> everyScript() const
    {
        return {"." + macroA + "_temp3f2a.jsfx", lfoB + ".jsfx", macroA + ".jsfx", "notes.txt",
                "sub/" + lfoB + ".jsfx"};
    }
};
} // namespace

TEST_F(StateRestoreCarrierScripts, KeepsTheScriptsOfRestoredNodesAndDeletesTheRest)
{
    const auto folder = folderOf("/music/Demo.RPP");
    writeScripts(folder);
    auto& processor = bindNew();

    restore(processor, blobWithMacros({macroA}));

    // Only macroA is restored, so lfoB's script goes. The temporary file goes as well: its name
    // contains macroA's id but is not that id plus ".jsfx".
    EXPECT_EQ(filesIn(folder),
              (std::vector<std::string>{macroA + ".jsfx", "notes.txt", "sub/" + lfoB + ".jsfx"}));
    EXPECT_TRUE(processor.getExtension().stateReloaded.load());
}

TEST_F(StateRestoreCarrierScripts, EmptyMacrosDeleteEveryScriptOfTheFolderButNotOfSubfolders)
{
    const auto folder = folderOf("/music/Demo.RPP");
    writeScripts(folder);
    auto& processor = bindNew();

    restore(processor, blobWithMacros({}));

    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"notes.txt", "sub/" + lfoB + ".jsfx"}));
}

TEST_F(StateRestoreCarrierScripts, DeletesNothingWhenItCannotTellWhichScriptsAreOwned)
{
    const auto folder = folderOf("/music/Demo.RPP");
    writeScripts(folder);
    const auto noMacros =
        state_blob_bytes::make("<Ferrulo theme=\"restored\"><Params/><Slots/></Ferrulo>");

    {
        SCOPED_TRACE("restored state without Macros");
        auto& processor = bindNew();
        restore(processor, noMacros);
        // Shows that the state itself was taken over, so the files were not kept merely because
        // the restore failed.
        EXPECT_EQ(processor.getExtension().rootTree["theme"].toString(), "restored");
        EXPECT_EQ(filesIn(folder), everyScript());
    }
    {
        SCOPED_TRACE("instance not bound to REAPER");
        auto& processor = createUnbound();
        restore(processor, blobWithMacros({}));
        EXPECT_TRUE(processor.getExtension().stateReloaded.load());
        EXPECT_EQ(filesIn(folder), everyScript());
    }
    for (const auto position :
         {reaper_api::index::GetResourcePath, reaper_api::index::EnumProjects})
    {
        SCOPED_TRACE(reaper::functionNames[position]);
        auto& processor = bindNew();
        // The instance is bound with the full table first. The entry is empty only during the
        // restore and comes back at the end of the round, before the next one binds.
        ScopedUnbind unbind(position);
        restore(processor, blobWithMacros({}));
        EXPECT_TRUE(processor.getExtension().stateReloaded.load());
        EXPECT_EQ(processor.getExtension().rootTree["theme"].toString(), "restored");
        EXPECT_EQ(filesIn(folder), everyScript());
    }
}

TEST_F(StateRestoreCarrierScripts, UsesTheInstancesOwnProjectNotTheCurrentTab)
{
    const auto own = folderOf("/music/Demo.RPP");
    const auto other = folderOf("/music/Other.RPP");
    writeScripts(own);
    writeScripts(other);
    auto& processor = bindNew();
    reaper.openProjectTab("/music/Other.RPP"); // now the current project

    restore(processor, blobWithMacros({lfoB}));

    EXPECT_EQ(filesIn(own),
              (std::vector<std::string>{lfoB + ".jsfx", "notes.txt", "sub/" + lfoB + ".jsfx"}));
    // Both folders hold the same names, so a clean-up aimed at the current tab would show here as
    // a missing macroA script.
    EXPECT_EQ(filesIn(other), everyScript());
}

TEST_F(StateRestoreCarrierScripts, LeavesEveryFolderAloneWhenItsProjectIsNoLongerOpen)
{
    const auto folder = folderOf("/music/Demo.RPP");
    writeScripts(folder);
    auto& processor = bindNew();
    // The instance outlived its project's tab: REAPER no longer lists it.
    processor.getExtension().project = reinterpret_cast<ReaProject*>(&processor);

    // The project pointer now holds the processor's own address: not null, unlike in an unbound
    // instance, but equal to no project REAPER lists. It is fit for comparing only, as no project
    // lives there.
    restore(processor, blobWithMacros({}));

    EXPECT_TRUE(processor.getExtension().stateReloaded.load());
    EXPECT_EQ(filesIn(folder), everyScript());
}
