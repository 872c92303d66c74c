/*
 * Checks how a project path becomes a carrier folder name, and how that folder and a node id
 * become a script file and an FX name. The folder name joins the project name and a hash of the
 * path, so C:\Music\Demo.RPP gives Demo_a8018d03. Input that can't be used yields an empty File or
 * an empty name.
 */
#include "modulation/carriers/JsfxCarrierPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const juce::String resource = "/home/ana/.config/REAPER";

juce::File quorvelFolder()
{
    return juce::File(resource).getChildFile("Effects/Quorvel");
}
} // namespace

TEST(JsfxCarrierPaths, FolderIsProjectNameAndPathHash)
{
    struct Case
    {
        std::string path;
        juce::String name, hash;
    };
    const Case cases[] = {
        {"", "Untitled", "0"}, // never saved
        {R"(C:\Music\Demo.RPP)", "Demo", "a8018d03"},
        {"abc", "abc", "f4046"}, // short hash, not padded
        {R"(D:\Songs\My.Song.rpp)", "My.Song", "80036803"},
        {"/home/ana/Projects/Song v2 (final).rpp", "Song v2 (final)", ""},
        {"/home/ana/a.b/Demo", "Demo", ""},         // dot in a folder, none in the file
        {R"(C:\Music/sub\Mixed.rpp)", "Mixed", ""}, // either separator
        {R"(C:\Music\.rpp)", "Untitled", ""},       // empty name
        {"/home/ana/~Demo.rpp", "~Demo", ""},       // not a home folder
        // Bytes count one by one: "é" (C3 A9) gives the two characters Ã and ©.
        {"/home/ana/Projects/D\xC3\xA9mo.rpp", juce::String::fromUTF8("D\xC3\x83\xC2\xA9mo"),
         "789bb75b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto hash = carrierPathHash(c.path);
        EXPECT_EQ(carrierProjectName(c.path), c.name);
        // An empty hash in the table means that the exact value is not pinned for that path; the
        // checks on length and digits below still apply.
        if (c.hash.isNotEmpty())
        {
            EXPECT_EQ(hash, c.hash);
        }
        EXPECT_TRUE(hash.length() >= 1 && hash.length() <= 8);
        EXPECT_TRUE(hash.containsOnly("0123456789abcdef"));
        // For the path "abc" this expects "abc_f4046", with the short hash left unpadded.
        EXPECT_EQ(carrierFolderName(c.path), c.name + "_" + hash);

        const auto folder = jsfxProjectFolderFor(resource, c.path);
        EXPECT_EQ(folder.getParentDirectory(), quorvelFolder());
        EXPECT_EQ(folder.getFileName(), carrierFolderName(c.path));
    }
}

TEST(JsfxCarrierPaths, FolderNeedsAnAbsoluteResourcePathAndCreatesNothing)
{
    // createTempFile only picks an unused name and creates nothing, so the exists() check below
    // shows that asking for the folder made none of its parents either.
    const auto temp = juce::File::createTempFile("resource");
    // The slash added at the end must not change the result.
    const auto folder = jsfxProjectFolderFor(temp.getFullPathName() + "/", "C:\\Music\\Demo.RPP");
    EXPECT_EQ(folder, temp.getChildFile("Effects/Quorvel/Demo_a8018d03"));
    EXPECT_FALSE(temp.exists());

    // An empty or relative resource path gives the empty File, not a folder resolved against the
    // current directory.
    EXPECT_EQ(jsfxProjectFolderFor("", "x.rpp"), juce::File());
    EXPECT_EQ(jsfxProjectFolderFor("relative/REAPER", "x.rpp"), juce::File());
}

TEST(JsfxCarrierPaths, FxNameIsThePathBelowEffects)
{
    const auto folder = jsfxProjectFolderFor(resource, "C:\\Music\\Demo.RPP");
    EXPECT_EQ(carrierFxName(folder, "macro-1"), "JS:Quorvel/Demo_a8018d03/macro-1.jsfx");
    EXPECT_EQ(carrierScriptFile(folder, "macro-1"), folder.getChildFile("macro-1.jsfx"));

    // An id of 32 hex digits in mixed case must appear unchanged in the name.
    const juce::String id = "lfo-0123456789abcdef0123456789ABCDEF";
    EXPECT_EQ(carrierFxName(folder, id), "JS:Quorvel/Demo_a8018d03/" + id + ".jsfx");
    EXPECT_EQ(carrierFxName(jsfxProjectFolderFor(resource, ""), "macro-1"),
              "JS:Quorvel/Untitled_0/macro-1.jsfx");
}

// Ids come from patch files: one that could leave the folder, name another
// effect or break the FX name gets no file and no FX name.
TEST(JsfxCarrierPaths, UnsafeIdsNameNoFile)
{
    const auto folder = jsfxProjectFolderFor(resource, "C:\\Music\\Demo.RPP");
    // Even "macro-1.jsfx" and "macro 1" are refused, for the dot and the space, and the last entry
    // for a letter outside ASCII.
    const char* unsafe[] = {
        "",     "..",        ".",        "../../Effects/other", "..\\..\\other", "a/b",
        "/etc", "~x",        "C:x",      "macro-1.jsfx",        "macro 1",       "m\nx",
        "m*",   "macro-1/.", "\xC3\xA9",
    };
    for (const auto* id : unsafe)
    {
        const auto text = juce::String::fromUTF8(id);
        EXPECT_FALSE(isSafeCarrierId(text)) << id;
        EXPECT_EQ(carrierScriptFile(folder, text), juce::File()) << id;
        EXPECT_TRUE(carrierFxName(folder, text).isEmpty()) << id;
    }
    // A good id is not enough: without a valid folder there is no file and no FX name.
    EXPECT_EQ(carrierScriptFile(juce::File(), "macro-1"), juce::File());
    EXPECT_TRUE(carrierFxName(juce::File(), "macro-1").isEmpty());
}
