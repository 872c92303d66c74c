/*
 * Opens, resizes and closes the plug-in's editor through its processor, as a host does, and checks
 * what ends up in the extension's root tree and page update batch. The stored width and height
 * decide at opening whether a restore is pending, so a test sets them before it opens an editor. A
 * pending restore is used up by the first resize, which stores nothing; each later change of size
 * is stored with 53 pixels added to the height. The processor outlives the editors, so tree and
 * batch carry over from one editor to the next.
 */
#include "extension/instance/Extension.h"
#include "foundation/shared/EditorSize.h"
#include "shell/editor/PluginEditor.h"
#include "shell/processor/PluginProcessor.h"
#include "pagechannel/host/TextInputFocus.h"
#include "handlers/host/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using Size = juce::Point<int>;

// The editor as the host holds it: created through the processor, deleted
// the way the plug-in wrapper deletes it.
class OpenEditor
{
public:
    explicit OpenEditor(AudioPluginAudioProcessor& owner)
        : processor(owner), editor(owner.createEditorIfNeeded())
    {
    }
    ~OpenEditor() { close(); }

    void close()
    {
        // Lets the destructor run after an explicit close() without telling the processor twice.
        if (editor == nullptr)
            return;
        // The processor is told while the editor still exists, so that it can let go of its
        // pointer before the object is deleted.
        processor.editorBeingDeleted(editor.get());
        editor.reset();
    }

    AudioPluginAudioProcessorEditor& operator*() const
    {
        // Needs an open editor, as close() leaves a null pointer behind. The cast to a reference
        // throws if the processor made another type of editor.
        return dynamic_cast<AudioPluginAudioProcessorEditor&>(*editor);
    }
    AudioPluginAudioProcessorEditor* operator->() const { return &**this; }

    // The host sizes the editor's view, as it does when it shows it.
    void hostResize(Size size) const { editor->setSize(size.x, size.y); }
    Size size() const { return {editor->getWidth(), editor->getHeight()}; }

private:
    AudioPluginAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

struct Stored
{
    juce::var width, height, maxWidth, maxHeight;
};

Stored storedIn(const juce::ValueTree& root)
{
    return {root["Width"], root["Height"], root["MaxWidth"], root["MaxHeight"]};
}

void expectStored(const juce::ValueTree& root, int width, int height, int maxWidth, int maxHeight)
{
    EXPECT_EQ(static_cast<int>(root["Width"]), width);
    EXPECT_EQ(static_cast<int>(root["Height"]), height);
    EXPECT_EQ(static_cast<int>(root["MaxWidth"]), maxWidth);
    EXPECT_EQ(static_cast<int>(root["MaxHeight"]), maxHeight);
}
} // namespace

// The first resize after opening brings back the stored size: "Width" by the
// stored "Height" without the 53-pixel frame of REAPER's floating window.
// Nothing is stored by it.
TEST(EditorWindow, TheFirstResizeRestoresTheStoredSizeWithoutTheFrame)
{
    struct Case
    {
        const char* what;
        juce::var width, height;
        Size firstHostSize;
        Size expected;
    };
    // The height loses the frame first and is limited afterwards: 753 - 53 = 700, while 40 - 53 =
    // -13 ends at the minimum of 100 and width 5000 at the maximum of 3000.
    const Case cases[] = {
        {"new instance", 1300, 800, {640, 480}, {1300, 747}},
        {"host already there", 1300, 800, {1300, 747}, {1300, 747}},
        {"host offers the window size", 1300, 800, {1300, 800}, {1300, 747}},
        {"user's size", 1400, 753, {200, 200}, {1400, 700}},
        {"restored from a saved state, as text", "900", "653", {640, 480}, {900, 600}},
        {"beyond the limits", 5000, 40, {640, 480}, {3000, 100}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioPluginAudioProcessor processor;
        auto& extension = processor.getExtension();
        extension.rootTree.setProperty("Width", c.width, nullptr);
        extension.rootTree.setProperty("Height", c.height, nullptr);
        const auto before = storedIn(extension.rootTree);

        OpenEditor editor(processor);
        EXPECT_TRUE(extension.restoreEditorSizePending);
        EXPECT_EQ(editor.size(), Size(0, 0)) << "no size until the first resize";

        editor.hostResize(c.firstHostSize);

        EXPECT_EQ(editor.size(), c.expected);
        EXPECT_FALSE(extension.restoreEditorSizePending);
        const auto after = storedIn(extension.rootTree);
        // Unchanged even where the editor was limited: the last case shows 3000 x 100 and still
        // has 5000 and 40 stored.
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.maxWidth, before.maxWidth);
        EXPECT_EQ(after.maxHeight, before.maxHeight);
    }
}

// Every resize after the restore stores the size; "MaxWidth" and
// "MaxHeight" are written only when their dimension changed.
TEST(EditorWindow, LaterResizesStoreTheSizeWithTheFrame)
{
    struct Case
    {
        const char* what;
        Size newSize;
        int width, height, maxWidth, maxHeight;
    };
    // A marker no case computes, so that finding it afterwards proves the property was left alone.
    constexpr int unwritten = 555;
    const Case cases[] = {
        {"wider", {1400, 747}, 1400, 800, 1400, unwritten},
        {"lower", {1300, 600}, 1300, 653, unwritten, 653},
        {"both", {800, 500}, 800, 553, 800, 553},
        {"smallest", {225, 100}, 225, 153, 225, 153},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioPluginAudioProcessor processor;
        auto& root = processor.getExtension().rootTree;
        OpenEditor editor(processor);
        // Uses up the restore. The markers go in after it, so only the resize under test can
        // overwrite them.
        editor.hostResize({1300, 747});
        root.setProperty("MaxWidth", unwritten, nullptr);
        root.setProperty("MaxHeight", unwritten, nullptr);

        editor.hostResize(c.newSize);

        expectStored(root, c.width, c.height, c.maxWidth, c.maxHeight);
    }
}

// Closing and reopening keeps the user's size: the editor does not grow by
// the frame each time.
TEST(EditorWindow, ReopeningKeepsTheSizeWithoutCreep)
{
    AudioPluginAudioProcessor processor;
    auto& root = processor.getExtension().rootTree;
    {
        OpenEditor editor(processor);
        // Spent on the restore, so 640 x 480 is never stored; the next resize is the user's and
        // stores 600 + 53 = 653.
        editor.hostResize({640, 480});
        editor.hostResize({1000, 600});
    }
    expectStored(root, 1000, 653, 1000, 653);

    for (int reopening = 1; reopening <= 3; ++reopening)
    {
        SCOPED_TRACE(reopening);
        OpenEditor editor(processor);
        // Without the restore taking the frame off, 653 would be kept and stored as 706, and grow
        // by 53 with every round.
        editor.hostResize({1000, 653}); // the host fits the view to the stored window size
        EXPECT_EQ(editor.size(), Size(1000, 600));
        editor.hostResize({1000, 600}); // and settles on it
        expectStored(root, 1000, 653, 1000, 653);
    }
}

TEST(EditorWindow, WithoutAStoredSizeTheEditorIsNotResizableAndRestoresNothing)
{
    struct Case
    {
        const char* what;
        juce::var width, height;
    };
    // Both dimensions have to be above zero for a restore. A missing value and the text "wide"
    // each convert to the integer 0.
    const Case cases[] = {
        {"no width", 0, 800},
        {"negative height", 1300, -5},
        {"missing", juce::var(), juce::var()},
        {"not a number", "wide", 800},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioPluginAudioProcessor processor;
        auto& extension = processor.getExtension();
        extension.rootTree.setProperty("Width", c.width, nullptr);
        extension.rootTree.setProperty("Height", c.height, nullptr);

        OpenEditor editor(processor);

        EXPECT_FALSE(editor->isResizable());
        EXPECT_FALSE(extension.restoreEditorSizePending);
        editor.hostResize({700, 500});
        EXPECT_EQ(editor.size(), Size(700, 500)) << "kept, and stored";
        expectStored(extension.rootTree, 700, 553, 700, 553);
    }
}

TEST(EditorWindow, TheHostCannotLeaveTheSizeLimits)
{
    AudioPluginAudioProcessor processor;
    OpenEditor editor(processor);
    ASSERT_TRUE(editor->isResizable());
    // Uses up the pending restore, which would otherwise replace the first size asked for below.
    editor.hostResize({1300, 747});

    struct Case
    {
        Size asked, given;
    };
    const Case cases[] = {
        {{100, 50}, {225, 100}},      {{224, 99}, {225, 100}},      {{225, 100}, {225, 100}},
        {{3000, 3000}, {3000, 3000}}, {{3001, 5000}, {3000, 3000}}, {{1400, 90}, {1400, 100}},
    };
    for (const auto& c : cases)
    {
        // Goes through the editor's constrainer, which a plain setSize does not. Each dimension is
        // limited by itself, the width to 225 to 3000 and the height to 100 to 3000, so 1400 x 90
        // keeps its width.
        editor->setBoundsConstrained({0, 0, c.asked.x, c.asked.y});
        EXPECT_EQ(editor.size(), c.given) << c.asked.x << " x " << c.asked.y;
    }
}

// The instance's update batch reaches the page only while an editor is open,
// and always the current editor's page host.
TEST(EditorWindow, ThePageReferenceFollowsOpeningAndClosing)
{
    AudioPluginAudioProcessor processor;
    auto& batch = processor.getExtension().pageUpdates;
    EXPECT_EQ(batch.webView, nullptr);

    WebView* firstView = nullptr;
    {
        OpenEditor editor(processor);
        auto& panel = editor->getMainPanel();
        firstView = &panel.webView;
        EXPECT_EQ(batch.webView.getComponent(), firstView);
        EXPECT_EQ(panel.getParentComponent(), &*editor);
        EXPECT_EQ(firstView->getParentComponent(), &panel);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(firstView->isVisible());
        EXPECT_TRUE(panel.isTimerRunning());
        EXPECT_EQ(panel.getTimerInterval(), 10);

        // Each value is the opposite of what a fresh view has, so the checks at the end can tell a
        // new view from one carried over. Comparing addresses would not do, as a new object may
        // get the old address.
        firstView->structuralChangeGuard = true;
        firstView->batchInProgress = true;
        firstView->startNewTransactionOnNextChange = false;
        firstView->clipboardPatch = "<patch/>";
    }
    EXPECT_EQ(batch.webView, nullptr);

    // A tick with the editor closed: everything pending is dropped quietly.
    batch.values.set("knob-1", 0.5);
    // Flushed with no page to receive it, the batch has to drop its values all the same, or they
    // would still be waiting when the next editor opens.
    batch.positionsDirty = true;
    batch.flushPageUpdates();
    evaluateInPage(batch.webView, "window.x = 1");
    EXPECT_FALSE(isApplyingPageChange(batch.webView));
    EXPECT_EQ(batch.values.size(), 0);

    OpenEditor reopened(processor);
    auto& view = reopened->getMainPanel().webView;
    EXPECT_EQ(batch.webView.getComponent(), &view);
    EXPECT_FALSE(view.structuralChangeGuard);
    EXPECT_FALSE(view.batchInProgress);
    EXPECT_TRUE(view.startNewTransactionOnNextChange);
    EXPECT_TRUE(view.clipboardPatch.isEmpty());
    EXPECT_EQ(view.extension, &processor.getExtension());
    EXPECT_EQ(view.root, processor.getExtension().rootTree);
    EXPECT_EQ(view.undoManager, &processor.getExtension().undoManager);
}

TEST(EditorWindow, ThePageFillsTheEditor)
{
    AudioPluginAudioProcessor processor;
    OpenEditor editor(processor);
    for (const Size size : {Size{640, 480}, Size{1200, 900}, Size{300, 200}})
    {
        // The first size is replaced by the restore, so the bounds are compared with the editor's
        // own and not with the size asked for.
        editor.hostResize(size);
        auto& panel = editor->getMainPanel();
        EXPECT_EQ(panel.getBounds(), editor->getLocalBounds());
        EXPECT_EQ(panel.webView.getBounds(), panel.getLocalBounds());
        // ASSERT, because getChildComponent(0) is null without a child and is dereferenced next.
        ASSERT_EQ(panel.webView.getNumChildComponents(), 1);
        EXPECT_EQ(panel.webView.getChildComponent(0)->getBounds(), panel.webView.getLocalBounds())
            << "the browser fills the page host";
        EXPECT_TRUE(panel.webView.getChildComponent(0)->isVisible());
    }
}

// A page closed while one of its text fields has the focus never reports the
// blur; closing the editor hands REAPER its shortcuts back.
TEST(EditorWindow, ClosingWithATextFieldFocusedHandsTheKeysBackToReaper)
{
    AudioPluginAudioProcessor processor;
    OpenEditor editor(processor);
    // Set by hand after opening, in place of the page's report; the flag is global and not part of
    // the processor.
    textInputHasFocus = true; // the page reported a focused text field

    editor.close();

    EXPECT_FALSE(textInputHasFocus);
}
