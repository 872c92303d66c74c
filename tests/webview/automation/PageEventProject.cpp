/*
 * Builds a simulated project with one bound slot and lets a test raise page events against it. The
 * constructor ties the tracks, the first slot and the page to the instance; nodes, carriers and
 * further slots are then added on top, and an event is looked up by name before the page receives
 * it. The undo history is emptied at the end of the set-up, so the step names a test reads leave
 * the set-up out.
 */
#include "PageEventProject.h"

#include "plugin/shared/Identifiers.h"
#include "webview/events/EventRegistry.h"

#include <algorithm>
#include <memory>

PageEventProject::PageEventProject()
    : extension(*page.extension), undoManager(extension.undoManager)
{
    hostTrack = sim.addTrack("Host");
    sim.addHostedFx(hostTrack, pluginFxName, 1);
    slotTrack = sim.addTrack("Slot1");
    slot = slot_tree::slotsOf(extension.rootTree).getChild(0);
    // The slot finds its track by GUID, so this has to be stored before scanProject runs below.
    slot.setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
    extension.rootTree.setProperty(IDs::selected_slot, slot[IDs::id], nullptr);
    extension.project = sim.currentProject();
    extension.scanProject();
    extension.pageUpdates.webView = &page;
    undoManager.clearUndoHistory();
}

PageEventProject::~PageEventProject()
{
    // Runs while the page member and the base's simulation still exist, so the instance lets go of
    // both first.
    extension.pageUpdates.webView = nullptr;
    extension.carriers.clear();
}

void PageEventProject::send(const char* name, const juce::var& payload)
{
    const auto table = pageEventTable();
    const auto entry =
        std::find_if(table.begin(), table.end(),
                     [name](const PageEventEntry& e) { return juce::String(e.name) == name; });
    // A failed assertion leaves this function, so the end iterator is never dereferenced below.
    ASSERT_NE(entry, table.end()) << name << " is not registered";
    page.receivePageEvent(*entry, payload, nullptr);
}

void PageEventProject::sendFor(const char* name, const juce::String& id, const char* key,
                               const juce::var& value)
{
    auto payload = test_support::object({{"macroId", id}});
    if (*key != 0)
        payload.getDynamicObject()->setProperty(key, value);
    send(name, payload);
}

juce::ValueTree PageEventProject::addNode(const juce::String& type, const juce::String& id,
                                          const juce::String& mode)
{
    auto node = slotNode(type, id, mode, slot[IDs::id]);
    extension.macrosTree.appendChild(node, nullptr);
    return node;
}

ParamLinkJSFX& PageEventProject::addCarrier(const juce::ValueTree& node)
{
    auto record = recordFor(slotTrack, node);
    record->node = node;
    // release hands the record over to the instance's list; the reference lasts as long as the
    // list keeps it.
    return *extension.carriers.add(record.release());
}

juce::ValueTree PageEventProject::addSlot(const juce::String& type, const juce::String& id)
{
    auto* track = sim.addTrack(type.toStdString());
    juce::ValueTree node(type);
    node.setProperty(IDs::id, id, nullptr);
    node.setProperty(IDs::TrackGUID, trackGuidHex(track), nullptr);
    slot_tree::slotsOf(extension.rootTree).appendChild(node, nullptr);
    extension.scanProject();
    return node;
}

juce::StringArray PageEventProject::steps() const
{
    auto names = undoManager.getUndoDescriptions();
    // JUCE lists the step that undo would take first, the newest, at the front.
    std::reverse(names.begin(), names.end());
    return names;
}

TrackEnvelope* PageEventProject::valueEnvelope(const ParamLinkJSFX& carrier, bool create) const
{
    return ReaperApi::GetFXEnvelope(slotTrack, fxOf(carrier), 0, create);
}

std::string PageEventProject::chunkOf(TrackEnvelope* envelope)
{
    std::vector<char> buffer(size_t{16} << 20, 0);
    EXPECT_TRUE(
        ReaperApi::GetEnvelopeStateChunk(envelope, buffer.data(), (int)buffer.size(), false));
    return buffer.data();
}

void PageEventProject::addPoints(TrackEnvelope* envelope, int points)
{
    auto chunk = chunkOf(envelope);
    std::string lines;
    for (int i = 0; i < points; ++i)
        lines += "PT " + std::to_string(i) + " 0.25 0\n";
    // The last '>' closes the envelope block, so the lines land inside it; two points add "PT 0
    // 0.25 0" and "PT 1 0.25 0".
    chunk.insert(chunk.rfind('>'), lines);
    ASSERT_TRUE(ReaperApi::SetEnvelopeStateChunk(envelope, chunk.c_str(), false));
}
