/*
 * Sets up an instance whose REAPER calls are counted and whose scripts land in a recording page. A
 * test loads a tree, changes it through the handles that child returns, and exports; the newest
 * script is then run as a page would run it and decoded. Refreshes sent later arrive only once the
 * message loop runs.
 */
#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"

EditorStateExport::EditorStateExport()
{
    // The counting wrappers must be bound before the instance is created, so its first calls pass
    // through them too. The counters are static and outlive each test, hence the reset.
    ReaperApi::bindAll(
        [this](const char* name)
        { return reaper_call_wrap::wrap<CountedReaperCalls>(name, sim.getReaperApi(name)); });
    resetCalls();
    extension = std::make_unique<Extension>();
    extension->pageUpdates.webView = &page;
}

EditorStateExport::~EditorStateExport()
{
    extension.reset();
}

void EditorStateExport::load(const juce::String& xml)
{
    const auto tree = juce::ValueTree::fromXml(xml);
    ASSERT_TRUE(tree.isValid()) << xml;
    extension->rootTree.copyPropertiesAndChildrenFrom(tree, nullptr);
    // The copy replaces the root's children, so the instance's old handles would point at detached
    // trees.
    extension->macrosTree = extension->rootTree.getChildWithName(IDs::Macros);
    extension->paramsTree = extension->rootTree.getChildWithName(IDs::Params);
}

juce::ValueTree EditorStateExport::child(const juce::String& id) const
{
    juce::ValueTree found;
    std::function<void(const juce::ValueTree&)> search = [&](const juce::ValueTree& tree)
    {
        for (const auto& node : tree)
        {
            // The first match in document order wins. A node without an id reads as "", so an
            // empty id finds such a node.
            if (!found.isValid() && node["id"].toString() == id)
                found = node;
            search(node);
        }
    };
    search(extension->rootTree);
    return found;
}

juce::var EditorStateExport::exported()
{
    const int before = page.scripts.size();
    extension->parseReact();
    EXPECT_EQ(page.scripts.size(), before + 1) << "one script per export";
    // Running the newest script alone keeps earlier exports out of the result.
    const auto got = documentsReceived({page.scripts[page.scripts.size() - 1]});
    EXPECT_TRUE(got.ran) << "page scripts need node";
    EXPECT_TRUE(got.errors.isEmpty()) << got.errors.joinIntoString("\n");
    if (got.documents.size() != 1)
    {
        ADD_FAILURE() << "no document loaded";
        return {};
    }
    EXPECT_EQ(got.sources[0], "parseReact");
    return got.documents[0];
}

juce::var EditorStateExport::withId(const juce::var& array, const juce::String& id)
{
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            if (item["id"].toString() == id)
                return item;
    return {};
}

juce::var EditorStateExport::nodeData(const juce::var& document, const juce::String& id)
{
    return withId(document["nodes"], id)["data"];
}

juce::StringArray EditorStateExport::idsOf(const juce::var& array)
{
    juce::StringArray ids;
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            ids.add(item["id"].toString());
    return ids;
}

void EditorStateExport::runMessagesFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
