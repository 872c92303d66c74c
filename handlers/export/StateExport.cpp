/*
 * Builds the complete editor document from the plug-in's trees and sends it to the page. A single
 * ExportContext passes through the stages of buildEditorState, which fill its nodes, edges and
 * rows, then adjust the node data, and last move everything into the document. The result becomes
 * a script call for the page, written in text buffers that are reused between exports and so
 * belong to the message thread. Extension::parseReact drives all this and sends the edges a second
 * time after a delay.
 */
#include "handlers/export/StateExport.h"

#include "extension/instance/Extension.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "handlers/host/WebView.h"
#include "handlers/export/Base64Text.h"
#include "handlers/export/DocumentKeys.h"
#include "handlers/export/KnobNodes.h"
#include "handlers/export/LfoNodeData.h"
#include "handlers/export/LinkRecords.h"
#include "handlers/export/ModTableRows.h"
#include "handlers/export/NodeRecords.h"

#include <unordered_map>

namespace
{
// Every exported child of "Macros" in order: its node, then the link nodes,
// edges and table rows that come with it.
void exportMacrosChildren(ExportContext& context)
{
    const auto& macros = context.inputs.macros;
    for (int index = 0; index < macros.getNumChildren(); ++index)
    {
        const auto child = macros.getChild(index);
        const auto id = child[IDs::id].toString();
        // A skipped child still uses up its index, so "idx" is the position in the tree and not in
        // the export: with the second child skipped, the third still gets 2.
        if (id.isEmpty() || !context.inSelectedSlot(child))
            continue;
        const auto type = pageTypeOfMacrosChild(id);
        // The data object is shared with the node, so the LFO keys can be added to it in place
        // before the node is made.
        const auto data = commonNodeData(context, child, id, index);
        appendLfoNodeData(child, id, *data);
        context.addNode(makeFlowNodeOf(context, child, id, type, data.get()));

        if (type == "control")
        {
            // Must come after addNode, because exportFreeLink looks the node up by its id to add
            // the link keys.
            exportFreeLink(context, child);
            continue;
        }
        const auto source = rowSourceOf(child, id);
        // With this, each exported macro, LFO or envelope shows in the table at least once, even
        // when all its links belong to other slots.
        if (exportLinkEntries(context, child, source) == 0)
            appendLoneSourceRow(context, source);
    }
}

// The range that the link entries of every slot span on each target, summed
// per target and clamped to 0..1, goes into the data of the target's knob,
// macro, LFO or envelope node.
void applyTargetRanges(ExportContext& context)
{
    std::unordered_map<juce::String, std::pair<double, double>> sums;
    // Unlike the export above, this does not ask for the selected slot. Only entries below a child
    // of "Macros" are visited, so a free link standing directly under it adds no range of its own.
    for (const auto& child : context.inputs.macros)
        for (const auto& entry : child)
        {
            if (entry.getType() == IDs::Props)
                continue;
            // The target is sought in a fixed order: the stated id, then a knob of the entry's
            // type, then a modulator. An entry that yields none is left out of the sums.
            auto target = entry[IDs::target].toString();
            if (target.isEmpty())
                if (const auto* knob = context.knobOfType(entry.getType()))
                    target = knob->id;
            if (target.isEmpty())
                target = context.modulatorIdOfType(entry.getType());
            if (target.isEmpty())
                continue;
            // A target met for the first time starts at 0 and 0.
            auto& sum = sums[target];
            sum.first += (double)entry[IDs::Min];
            sum.second += (double)entry[IDs::Max];
        }

    for (const auto& [target, sum] : sums)
    {
        // Sums exist for targets in other slots too; those have no node in this document and are
        // passed over.
        auto* node = context.nodeWithId(target);
        if (node == nullptr)
            continue;
        const auto type = node->getProperty(doc_key::type).toString();
        auto* data = node->getProperty(doc_key::data).getDynamicObject();
        // Link nodes, of type "control", are kept out because their range keys hold the link's own
        // range, which must not be overwritten by a sum.
        if (data == nullptr || (type != "knob" && type != "macro" && type != "lfoDrawer"))
            continue;
        // Clamped only after all entries are added, so that negative ends can offset large ones:
        // 0.9, 0.4 and -0.5 give 0.8, where clamping at each step would give 0.5. Two entries of
        // 0.2..0.6 and 0.1..0.7 end as 0.3..1.
        data->setProperty(doc_key::rangeMin, juce::jlimit(0.0, 1.0, sum.first));
        data->setProperty(doc_key::rangeMax, juce::jlimit(0.0, 1.0, sum.second));
    }
}

void setNumberWhenPresent(juce::DynamicObject& object, const juce::Identifier& key,
                          const juce::ValueTree& tree, const juce::Identifier& property)
{
    // A missing property leaves the key out, so the page can tell it from a stored 0.
    if (tree.hasProperty(property))
        object.setProperty(key, (double)tree[property]);
}

juce::var slotRecord(const juce::ValueTree& slot)
{
    auto record = newJsonObject();
    record->setProperty(doc_key::id, slot[IDs::id].toString());
    record->setProperty(doc_key::name, slot[IDs::Name]);
    setNumberWhenPresent(*record, doc_key::zoom, slot, IDs::Zoom);
    setNumberWhenPresent(*record, doc_key::panX, slot, IDs::PanX);
    setNumberWhenPresent(*record, doc_key::panY, slot, IDs::PanY);
    if (slot.hasProperty(IDs::Automation))
        record->setProperty(doc_key::automation, slot[IDs::Automation].toString());
    record->setProperty(doc_key::automationBypassed, (bool)slot[IDs::AutomationBypassed]);
    record->setProperty(doc_key::alwaysVisible, (bool)slot[IDs::AlwaysVisible]);
    if (slot.hasProperty(IDs::theme))
        record->setProperty(doc_key::theme, slot[IDs::theme].toString());
    return record.get();
}

juce::var viewportOf(const juce::ValueTree& slot)
{
    auto viewport = newJsonObject();
    // Read without a check because the caller asks for a viewport only when the slot has a "Zoom".
    viewport->setProperty(doc_key::zoom, (double)slot[IDs::Zoom]);
    setNumberWhenPresent(*viewport, doc_key::x, slot, IDs::PanX);
    setNumberWhenPresent(*viewport, doc_key::y, slot, IDs::PanY);
    return viewport.get();
}

juce::var arrayOf(juce::Array<juce::var>&& items)
{
    return juce::var(std::move(items));
}

// Moves the nodes, edges and rows out of the context, so it has to be the last stage and can run
// only once per context.
juce::var assembleDocument(ExportContext& context)
{
    juce::Array<juce::var> slotRecords;
    juce::var viewport;
    for (const auto& slot : context.slots)
    {
        if (slot[IDs::id].toString().isEmpty())
            continue;
        slotRecords.add(slotRecord(slot));
        // The viewport stays void when the selected slot has no "Zoom" or is not among the slots,
        // and the document then has no "viewport" key.
        if (slot[IDs::id].toString() == context.selectedSlotId && slot.hasProperty(IDs::Zoom))
            viewport = viewportOf(slot);
    }

    const auto& root = context.inputs.root;
    auto document = newJsonObject();
    document->setProperty(doc_key::nodes, arrayOf(std::move(context.nodes)));
    document->setProperty(doc_key::edges, arrayOf(std::move(context.edges)));
    document->setProperty(doc_key::modTableRows, arrayOf(std::move(context.rows)));
    document->setProperty(doc_key::theme, context.theme);
    document->setProperty(doc_key::selectedSlotId, context.selectedSlotId);
    document->setProperty(doc_key::slots, arrayOf(std::move(slotRecords)));
    if (!viewport.isVoid())
        document->setProperty(doc_key::viewport, viewport);
    document->setProperty(doc_key::showModTable, (bool)root[IDs::showModTable]);
    document->setProperty(doc_key::showSlotTable, (bool)root[IDs::showSlotTable]);
    document->setProperty(doc_key::showInfoMode, (bool)root[IDs::showInfoMode]);
    document->setProperty(doc_key::edgesOnTop, (bool)root[IDs::edgesOnTop]);
    // The presence of the property is what counts, not its value; without it the key is left out.
    if (root.hasProperty(IDs::Unsaved))
        document->setProperty(doc_key::unsaved, true);
    document->setProperty(doc_key::midiLearnMacroId, context.inputs.midiLearnMacroId);
    document->setProperty(doc_key::mappingMacroId, context.inputs.mappingMacroId);
    // When no slot has the selected id, the two slot automation keys are missing from the
    // document.
    if (const auto selected = firstChildWithId(context.slots, context.selectedSlotId);
        selected.isValid())
    {
        document->setProperty(doc_key::slotAutomation, selected[IDs::Automation].toString());
        document->setProperty(doc_key::slotAutomationBypassed,
                              selected[IDs::AutomationBypassed].toString() == "1");
    }
    return document.get();
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), (int)text.size());
}
} // namespace

ExportInputs exportInputsOf(const Extension& extension)
{
    ExportInputs inputs;
    // A ValueTree copy refers to the same data, so these are the live trees and not a snapshot.
    // The carriers are held by plain pointer, so the extension must outlive the inputs.
    inputs.root = extension.rootTree;
    inputs.params = extension.paramsTree;
    inputs.macros = extension.macrosTree;
    inputs.midiLearnMacroId = extension.midiLearnMacroId;
    // In other modes the id stays empty, so no node or link is marked as being mapped, even if an
    // id is left over from before.
    if (extension.parameterCapture.mappingMode == 1)
        inputs.mappingMacroId = extension.parameterCapture.mappingMacroId;
    inputs.carriers = &extension.carriers;
    return inputs;
}

EditorState buildEditorState(const ExportInputs& inputs)
{
    ExportContext context(inputs);
    exportCommentBoxes(context);
    exportMacrosChildren(context);
    exportKnobNodes(context);
    // Needs the nodes of both passes before it, since it looks up each target among them, and must
    // run before assembleDocument takes them away.
    applyTargetRanges(context);
    const auto document = assembleDocument(context);
    // The edges share the document's array, so handing them out separately copies nothing.
    return {document, document[doc_key::edges]};
}

// Writes into a string of its own and leaves the shared script buffers alone.
std::string editorStateJson(const juce::var& document)
{
    std::string json;
    json_text::appendVar(json, document, json_text::Layout::spaced);
    return json;
}

namespace
{
// The texts of the page's scripts, a megabyte and more for a large project.
// Kept from one export to the next (message thread only), so that their
// memory is not fetched from the system afresh every time.
struct ScriptBuffers
{
    std::string json;
    std::string argument;
    std::string script;
};

ScriptBuffers& scriptBuffers()
{
    // One set for all instances, so a call overwrites the text of the one before. That is why the
    // script functions return a juce::String of their own and not a reference into the buffers.
    static ScriptBuffers buffers;
    return buffers;
}

// "window.f && window.f('<text>')" from the buffers' argument.
juce::String guardedCall(ScriptBuffers& buffers, const char* function)
{
    auto& script = buffers.script;
    // The name is written twice: "window.refreshEdges && window.refreshEdges(...)" does nothing in
    // a page that has not defined the function yet, instead of raising an error.
    script.assign("window.");
    script.append(function).append(" && window.").append(function).append("(");
    appendScriptStringLiteral(script, buffers.argument);
    script += ')';
    return fromUtf8(script);
}
} // namespace

juce::String loadParsedStateScript(const juce::var& document)
{
    auto& buffers = scriptBuffers();
    // The JSON needs a buffer apart from the argument, because the encoding reads the one while it
    // appends to the other.
    buffers.json.clear();
    json_text::appendVar(buffers.json, document, json_text::Layout::spaced);
    // Base64 text needs no escaping inside a JSON string.
    buffers.argument.assign(R"({"source": "parseReact", "dataBase64": ")");
    appendBase64(buffers.argument, buffers.json);
    buffers.argument += "\"}";
    return guardedCall(buffers, "loadParsedState");
}

juce::String refreshEdgesScript(const juce::var& edges)
{
    auto& buffers = scriptBuffers();
    // appendVar only appends, so the text of the previous script has to go first. The edges are
    // passed as plain JSON, without the Base64 step of the full document.
    buffers.argument.clear();
    json_text::appendVar(buffers.argument, edges, json_text::Layout::spaced);
    return guardedCall(buffers, "refreshEdges");
}

void Extension::parseReact()
{
    // The edges script for later is also made from this state, so what arrives after the delay are
    // the edges of this export, even if the trees have changed meanwhile.
    const auto state = buildEditorState(exportInputsOf(*this));
    // Without a web view the document is not sent, but the remaining steps still run.
    if (pageUpdates.webView != nullptr)
        evaluateInPage(pageUpdates.webView, loadParsedStateScript(state.document));
    // The document replaces the page's records: the next batch states them
    // all again.
    pageUpdates.sendEverythingNext();

    // The delayed edges reach this instance only through a weak reference,
    // so that they do nothing once it is gone, and its page only through
    // the page reference it holds when they arrive.
    juce::Timer::callAfterDelay(
        edgeRefreshDelayMs,
        [instance = juce::WeakReference<Extension>(this), script = refreshEdgesScript(state.edges)]
        {
            if (auto* extension = instance.get())
                evaluateInPage(extension->pageUpdates.webView, script);
        });
}
