// Layout and view commands: aligning, collapsing, the panel and view flags,
// the knob hover panel, addresses opened through the launcher, and the space
// bar handed to REAPER.

#include "support/PageEventProject.h"

#include "support/JucePrinters.h"
#include "support/RecordingLauncher.h"
#include "support/ScopedUserSetting.h"
#include "unit/PageScriptRunner.h"
#include "handlers/events/LayoutViewEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using test_support::object;

// A node as the page describes it. Position and size go only into the payload; make() gives the
// tree's node another position on purpose.
struct AlignNode
{
    const char* id;
    const char* type;
    int x, y, width, height;
};

struct AlignCase
{
    const char* name;
    // The user setting as stored text: "1" chooses the small grid, "0" the large one.
    const char* smallGrid;
    const char* direction;
    std::vector<AlignNode> nodes;
    std::vector<juce::Point<int>> expected; // in the order of `nodes`
};

class LayoutView : public PageEventProject
{
protected:
    LayoutView() { addSynthAndBus(); }

    juce::ValueTree group(const juce::Identifier& type) const
    {
        return page.root.getChildWithName(type);
    }

    // Puts a node where its type lives: a knob through addKnob, a comment among the comments, a
    // control inside the fixture's macro. The rest go among the macros, where a type other than
    // "macro", such as "lfoDrawer", becomes an LFO.
    juce::ValueTree make(const AlignNode& setup)
    {
        const juce::String type = setup.type;
        juce::ValueTree node;
        if (type == "knob")
            node = addKnob(setup.id, 0, 0);
        else if (type == "comment")
            node = addNode(group(IDs::Comments), "Comment", setup.id);
        else if (type == "control")
            node = addNode(macro, "Param1", setup.id);
        else
            node = addNode(group(IDs::Macros), type == "macro" ? "Macro7" : "LFO7", setup.id);
        // No payload holds 999, so an expected position can only come from the payload, and a node
        // still at 999 was not touched.
        node.setProperty(IDs::X, 999, nullptr);
        node.setProperty(IDs::Y, 999, nullptr);
        return node;
    }

    static juce::var alignPayload(const char* direction, const std::vector<AlignNode>& nodes)
    {
        juce::Array<juce::var> list;
        for (const auto& n : nodes)
            list.add(object({{"id", n.id},
                             {"type", n.type},
                             {"x", n.x},
                             {"y", n.y},
                             {"width", n.width},
                             {"height", n.height}}));
        return object({{"direction", direction}, {"nodes", list}});
    }

    // The knob hover reply as the page's handler receives it.
    juce::var hoverReply(const juce::String& knobId, bool hovering)
    {
        // Scripts sent earlier would run along with the reply and could take its place as the
        // first call.
        page.scripts.clear();
        send(page_events::onKnobInfoHover, object({{"knobId", knobId}, {"hovering", hovering}}));
        EXPECT_EQ(page.scripts.size(), 1);
        const auto result = page_script::run(page.scripts);
        // A void result means that the script could not be run here; callers take a void reply as
        // the sign to skip.
        if (result.isVoid())
            return {};
        EXPECT_EQ(result["errors"].size(), 0);
        const auto& call = result["calls"][0];
        EXPECT_EQ(call["fn"].toString(), "handleKnobInfoHover");
        return call["args"][0]["json"]["value"];
    }

    // Gives the names in the order the object holds them, so a comparison with a list checks the
    // order of the keys as well. A var that is no object gives an empty list.
    static juce::StringArray keysOf(const juce::var& object)
    {
        juce::StringArray keys;
        if (auto* o = object.getDynamicObject())
            for (const auto& property : o->getProperties())
                keys.add(property.name.toString());
        return keys;
    }
};
} // namespace

// Each case runs the same round: make the nodes, align them once, compare positions, then undo
// once and expect the tree exactly as it was.
TEST_F(LayoutView, AlignsOnOneEdgeSpacesAndSnaps)
{
    // Expected positions are multiples of 20 on the small grid and of 200 on the large one. For
    // "left", the leftmost x of 115 becomes 100 or 0. For "right", the edge is 500 + 100 = 600, so
    // the knob 200 wide starts at 400. For "bottom", the edge is 100 + 80 = 180, so the knob 50
    // high would start at 130 and snaps to 120. Negative values differ by path: "top" takes -30 to
    // -20, while the direction that aligns nothing takes -30 down to -200.
    const std::vector<AlignCase> cases{
        {"left, spaced by y, on the small grid",
         "1",
         "left",
         {{"knob-a", "knob", 115, 0, 100, 50},
          {"macro-b", "macro", 230, 40, 100, 50},
          {"lfo-c", "lfoDrawer", 410, 300, 100, 50}},
         {{100, 0}, {100, 60}, {100, 300}}},
        {"left on the large grid floors the spaced rows together again",
         "0",
         "left",
         {{"knob-a", "knob", 115, 0, 100, 50},
          {"macro-b", "macro", 230, 40, 100, 50},
          {"lfo-c", "lfoDrawer", 410, 300, 100, 50}},
         {{0, 0}, {0, 0}, {0, 200}}},
        {"right ends every node at the rightmost edge",
         "1",
         "right",
         {{"knob-a", "knob", 0, 0, 200, 50}, {"control-d", "control", 500, 300, 100, 50}},
         {{400, 0}, {500, 300}}},
        {"top truncates toward zero and spaces by x",
         "1",
         "top",
         {{"knob-a", "knob", 0, -30, 100, 50}, {"comment-e", "comment", 50, 50, 100, 50}},
         {{0, -20}, {120, -20}}},
        {"bottom",
         "1",
         "bottom",
         {{"knob-a", "knob", 300, 0, 100, 50}, {"macro-b", "macro", 0, 100, 100, 80}},
         {{300, 120}, {0, 100}}},
        {"another direction writes the payload's positions back, snapped",
         "0",
         "diagonal",
         {{"knob-a", "knob", 250, 430, 100, 50}, {"macro-b", "macro", -30, 10, 100, 50}},
         {{200, 400}, {-200, 0}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        // Filled in the order of the case's nodes, so that one index serves the node, its setup
        // and its expected point.
        std::vector<juce::ValueTree> nodes;
        for (const auto& setup : c.nodes)
            nodes.push_back(make(setup));
        // Unknown types and ids are passed over (where they cannot shift the
        // others' alignment).
        auto payloadNodes = c.nodes;
        if (juce::String(c.direction) == "diagonal")
        {
            // The id is that of a real knob and only the type is unknown: matched by id alone, the
            // knob would land at 0, 0 instead of 200, 400. The entry after it has the reverse, a
            // known type with an id that names nothing.
            payloadNodes.push_back({"knob-a", "edge", 0, 0, 1, 1});
            payloadNodes.push_back({"knob-none", "knob", 0, 0, 1, 1});
        }
        // Cleared after the nodes are made, so that the list of steps and the count of refreshes
        // hold only what the alignment does.
        page.undoManager->clearUndoHistory();
        page.refreshes.clear();
        const auto before = page.root.toXmlString();

        send(page_events::onAlignNodes, alignPayload(c.direction, payloadNodes));

        for (size_t i = 0; i < nodes.size(); ++i)
        {
            SCOPED_TRACE(c.nodes[i].id);
            EXPECT_EQ(static_cast<int>(nodes[i][IDs::X]), c.expected[i].x);
            EXPECT_EQ(static_cast<int>(nodes[i][IDs::Y]), c.expected[i].y);
        }
        EXPECT_EQ(steps(), juce::StringArray{"Align Nodes"});
        EXPECT_EQ(page.refreshes.size(), 1);
        // A single undo has to bring every node back to 999 on both axes, which shows that all the
        // writes went into one step.
        page.undoManager->undo();
        EXPECT_EQ(page.root.toXmlString(), before);
        // The next case uses the same ids again, and a node left behind could be found in place of
        // the new one.
        for (auto& node : nodes)
            node.getParent().removeChild(node, nullptr);
    }
}

TEST_F(LayoutView, TooFewNodesOnlyBeginTheStep)
{
    auto knob = make({"knob-a", "knob", 0, 0, 100, 50});
    page.undoManager->clearUndoHistory();
    // Three ways to fall short of two nodes: a list of one valid node, a text where the list
    // should be, and no payload at all.
    for (const auto& payload : {alignPayload("left", {{"knob-a", "knob", 500, 500, 100, 50}}),
                                object({{"direction", "left"}, {"nodes", "knob-a"}}), juce::var()})
    {
        send(page_events::onAlignNodes, payload);
        EXPECT_EQ(static_cast<int>(knob[IDs::X]), 999);
        EXPECT_TRUE(page.refreshes.isEmpty());
        // Beginning a transaction records nothing by itself; a step appears only once a change is
        // made in it.
        EXPECT_TRUE(steps().isEmpty());
    }
    // The step was begun: the next change is recorded under its name.
    knob.setProperty(IDs::Text, "moved later", page.undoManager);
    EXPECT_EQ(steps(), juce::StringArray{"Align Nodes"});
}

TEST_F(LayoutView, CollapsingANodeIsAnUnnamedStepAndAlwaysTellsThePage)
{
    auto entry = addNode(macro, "Param1", "control-x");
    auto knob = addKnob("knob-k", 0, 0);
    page.undoManager->clearUndoHistory();

    // The ids name nodes in three places: an entry inside a macro, a knob, and the macro itself.
    for (const auto& [id, node] : std::vector<std::pair<juce::String, juce::ValueTree>>{
             {"control-x", entry}, {"knob-k", knob}, {"macro-1", macro}})
    {
        SCOPED_TRACE(id);
        page.scripts.clear();
        send(page_events::onNodeCollapsedChanged, object({{"id", id}, {"isCollapsed", true}}));
        EXPECT_TRUE(static_cast<bool>(node[IDs::collapsed]));
        EXPECT_EQ(page.scripts,
                  juce::StringArray("window.dispatchEvent(new CustomEvent('nodeCollapseChanged', "
                                    "{ detail: { id: '" +
                                    id + "', isCollapsed: true } }));"));
    }
    // Three entries, though all are unnamed, show that each collapse began its own step instead of
    // joining the one before.
    EXPECT_EQ(steps(), (juce::StringArray{"", "", ""}));
    // Takes back only the last collapse, the macro's. The property goes away instead of turning
    // false, because the macro did not have it before.
    page.undoManager->undo();
    EXPECT_FALSE(macro.hasProperty(IDs::collapsed));

    // An id that names nothing, whatever it holds, still reaches the page intact.
    const juce::String odd = "lfo-'\\\"\n</script>";
    // Only the script for the odd id may be left, as the first entry is the one run below.
    page.scripts.clear();
    send(page_events::onNodeCollapsedChanged, object({{"id", odd}, {"isCollapsed", false}}));
    const auto result = page_script::run(
        {"window.dispatchEvent = (e) => { window.reply = e.detail; };", page.scripts[0]});
    if (result.isVoid())
        GTEST_SKIP() << "node is not available";
    EXPECT_EQ(result["errors"].size(), 0);
    EXPECT_EQ(result["globals"]["reply"]["id"].toString(), odd);
    EXPECT_FALSE(static_cast<bool>(result["globals"]["reply"]["isCollapsed"]));
}

TEST_F(LayoutView, PanelAndViewFlags)
{
    // Opens a named step with a change in it, so that the flags below can be seen to join it, stay
    // out of it or begin another.
    page.undoManager->beginNewTransaction("Label Change");
    macro.setProperty(IDs::Text, "renamed", page.undoManager);

    // Edges on top joins the open step: undoing it reverts both.
    send(page_events::onToggleEdgesOnTop, object({{"visible", true}}));
    EXPECT_TRUE(static_cast<bool>(page.root[IDs::edgesOnTop]));
    EXPECT_EQ(steps(), juce::StringArray{"Label Change"});
    EXPECT_TRUE(page.refreshes.isEmpty());

    // The table and the info mode are not recorded; each refreshes.
    send(page_events::onToggleModTable, object({{"visible", true}}));
    send(page_events::onToggleInfoMode, juce::var());
    EXPECT_TRUE(static_cast<bool>(page.root[IDs::showModTable]));
    EXPECT_TRUE(static_cast<bool>(page.root[IDs::showInfoMode]));
    send(page_events::onToggleInfoMode, object({{"visible", true}}));
    // The info mode flips its stored state and does not follow the payload: "visible" is true
    // here, yet the second toggle turns it off.
    EXPECT_FALSE(static_cast<bool>(page.root[IDs::showInfoMode]));
    EXPECT_EQ(steps(), juce::StringArray{"Label Change"});

    // The slot panel is an unnamed step of its own.
    send(page_events::onToggleSlotSidebar, object({{"visible", true}}));
    EXPECT_TRUE(static_cast<bool>(page.root[IDs::showSlotTable]));
    EXPECT_EQ(steps(), (juce::StringArray{"Label Change", ""}));
    // One refresh from the table, two from the info mode and one from the slot panel; edges on top
    // asked for none.
    EXPECT_EQ(page.refreshes.size(), 4);

    page.undoManager->undo();
    EXPECT_FALSE(page.root.hasProperty(IDs::showSlotTable));
    page.undoManager->undo();
    // The second undo reaches the "Label Change" step, which holds both the edges flag and the
    // macro's text, so both go back together.
    EXPECT_FALSE(static_cast<bool>(page.root[IDs::edgesOnTop]));
    EXPECT_EQ(macro[IDs::Text].toString(), "");
    // Written without the undo manager, the table's flag outlives both undos.
    EXPECT_TRUE(static_cast<bool>(page.root[IDs::showModTable]));
}

TEST_F(LayoutView, KnobHoverNamesTheTargetTrack)
{
    // With ten tracks the last index is 9, so a stored 10 equals the track count, which is how a
    // knob names the master track here.
    while (trackCount() < 10)
        sim.addTrack("Extra");
    struct Case
    {
        juce::var track; // void: absent
        const char* trackName;
        int expectedTrack;
    };
    // The shown number is the index plus one, so 3 gives "Track 4" and -1 gives "Track 0". An
    // absent track is read as -1 and looks the same as a stored one.
    for (const auto& c : {Case{3, "Track 4", 3}, Case{10, "Master", 10}, Case{-1, "Track 0", -1},
                          Case{juce::var(), "Track 0", -1}})
    {
        SCOPED_TRACE(c.trackName);
        auto knob = addKnob("knob-h", 2, 5);
        if (c.track.isVoid())
            knob.removeProperty(IDs::Track, nullptr);
        else
            knob.setProperty(IDs::Track, c.track, nullptr);
        // Quotes, a backslash, a line break and the line separator U+2028 each could end or break
        // a string literal in the script if not escaped; the text below adds a closing script tag.
        knob.setProperty(IDs::Name, juce::String::fromUTF8("Cut'off \"Hz\" \\ 1\nline\xe2\x80\xa8"),
                         nullptr);
        knob.setProperty(IDs::Text, "</script><b>", nullptr);

        const auto reply = hoverReply("knob-h", true);
        if (reply.isVoid())
            GTEST_SKIP() << "node is not available";
        EXPECT_EQ(keysOf(reply), (juce::StringArray{"knobId", "hovering", "Name", "Text", "Track",
                                                    "TrackName", "FX", "Param"}));
        EXPECT_EQ(reply["knobId"].toString(), "knob-h");
        EXPECT_TRUE(static_cast<bool>(reply["hovering"]));
        EXPECT_EQ(reply["Name"].toString(), knob[IDs::Name].toString());
        EXPECT_EQ(reply["Text"].toString(), "</script><b>");
        EXPECT_EQ(static_cast<int>(reply["Track"]), c.expectedTrack);
        EXPECT_EQ(reply["TrackName"].toString(), c.trackName);
        EXPECT_EQ(static_cast<int>(reply["FX"]), 2);
        EXPECT_EQ(static_cast<int>(reply["Param"]), 5);
        // The next pass adds a knob with the same id, so this one must be gone by then.
        knob.getParent().removeChild(knob, nullptr);
    }

    addKnob("knob-h", 0, 0);
    // The short reply comes from either cause alone: a knob that exists but is no longer hovered,
    // or a hover over an id that names none.
    for (const auto& [id, hovering] :
         std::vector<std::pair<juce::String, bool>>{{"knob-h", false}, {"knob-'none", true}})
    {
        SCOPED_TRACE(id);
        // Needs no test for a void reply, as the loop above has already skipped the test where
        // scripts cannot be run.
        const auto reply = hoverReply(id, hovering);
        EXPECT_EQ(keysOf(reply), (juce::StringArray{"knobId", "hovering"}));
        EXPECT_EQ(reply["knobId"].toString(), id);
    }
    // Hovering only reads, so neither kind of reply may leave an undo step.
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(LayoutView, OnlyWebAndMailAddressesAreOpened)
{
    auto recording = std::make_unique<RecordingLauncher>();
    // Taken before the launcher is moved away. The move hands over the pointer and not the object,
    // so the reference stays good while the extension keeps this launcher.
    auto& launches = recording->launches;
    page.extension->launcher = std::move(recording);

    // The scheme counts in either case, and characters that mean something to a shell may stand in
    // the query.
    const juce::StringArray accepted{"https://quorvel.example/ferrulo/tutorials",
                                     "HTTPS://EXAMPLE.COM", "https://example.com?q=$(x)",
                                     "mailto:support@quorvel.example"};
    // Refused are other schemes, bare paths, addresses with nothing after the scheme or no host,
    // and those with a space or line break in them, a leading space included.
    const juce::StringArray refused{"http://example.com",
                                    "file:///etc/passwd",
                                    "javascript:alert(1)",
                                    "/usr/bin/xterm",
                                    "$(touch /tmp/ferrulo-opened)",
                                    "https://",
                                    "https:///path",
                                    "https://exa mple.com",
                                    "https://example.com\n--help",
                                    "mailto:",
                                    " https://example.com",
                                    ""};
    for (const auto& url : accepted)
        send(page_events::onOpenUrl, object({{"url", url}}));
    for (const auto& url : refused)
        send(page_events::onOpenUrl, object({{"url", url}}));
    // Without a payload the address reads as empty text, which is refused like the last entry of
    // the list.
    send(page_events::onOpenUrl, juce::var());

    std::vector<juce::StringArray> expected;
    for (const auto& url : accepted)
        expected.push_back(openerArguments(url));
    // One comparison covers both lists: each accepted address is launched once and in order, and a
    // refused one would show as an extra entry.
    EXPECT_EQ(launches, expected);
    ASSERT_FALSE(launches.empty());
    // The comparison above builds its expectation with openerArguments itself, so this one spells
    // out the program and its argument.
    EXPECT_EQ(launches.front(),
              (juce::StringArray{"xdg-open", "https://quorvel.example/ferrulo/tutorials"}));
}

TEST_F(LayoutView, SpaceGoesToReaperAsPlayStop)
{
    // Four spellings are sent and just one run is expected, so the key has to match exactly and
    // the others are ignored.
    for (const auto* key : {"space", " ", "Enter", "Space"})
        send(page_events::onForwardKeyToReaper, object({{"key", key}}));
    const auto runs = sim.commandsRun();
    // Stops the test here if nothing ran, since the lines below read the first entry.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].command, 40044);
    EXPECT_EQ(runs[0].flag, 0);
}

// The real launcher hands each argument to the program as it is: nothing
// in it is run by a shell.
TEST(Launcher, StartsTheProgramWithItsArgumentsUntouched)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ferrulo-launcher", "", false);
    ASSERT_TRUE(folder.createDirectory());
    // The name is itself made of shell syntax. Split or expanded by a shell, it would create other
    // files, such as "b", instead of one file with this exact name.
    const auto literal = folder.getChildFile("a $(touch b) `touch c`; touch d");

    auto launcher = makeSystemLauncher();
    ASSERT_TRUE(launcher->launch({"touch", literal.getFullPathName()}));
    // The program runs on its own after launch returns, so the file may appear later; this waits
    // up to 100 times 50 ms, five seconds in all.
    for (int waited = 0; waited < 100 && !literal.existsAsFile(); ++waited)
        juce::Thread::sleep(50);

    EXPECT_TRUE(literal.existsAsFile());
    // Finding the file is not enough: a second entry in the folder would mean that part of the
    // name had been run as well.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    folder.deleteRecursively();
}

TEST(Launcher, OpensOnlyFoldersThatExist)
{
    RecordingLauncher launcher;
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    EXPECT_TRUE(openFolder(launcher, folder));
    EXPECT_FALSE(openFolder(launcher, folder.getChildFile("ferrulo-no-such-folder")));
    EXPECT_FALSE(openFolder(launcher, juce::File()));
    // Only the existing folder left an entry, so the two refusals came before the launcher was
    // asked for anything.
    EXPECT_EQ(launcher.launches,
              std::vector<juce::StringArray>{openerArguments(folder.getFullPathName())});

    // The address is one that is accepted, so the false result can only come from the launcher
    // failing to start the program.
    launcher.starts = false;
    EXPECT_FALSE(openUrl(launcher, "https://example.com"));
}
