/*
 * Makes the node objects that the page draws, and the data they carry. For a tree node,
 * makeFlowNodeOf reads its placement and the width of its collapsed comment, then makeFlowNode
 * assembles the object around data the caller has prepared, usually starting from commonNodeData.
 * Comment boxes are built separately and added to the context directly. The lane visibility in the
 * common data is asked of REAPER during the export, through the node's carrier.
 */
#include "handlers/export/NodeRecords.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "handlers/export/DocumentKeys.h"
#include "modulation/carriers/CarrierEnvelope.h"

#include <cstring>
#include <string_view>

namespace
{
const juce::String defaultColour{"#ff0055"};

bool isBareHex(const juce::String& text)
{
    // True for empty text as well, so normalizeColor deals with that case first; otherwise no
    // colour would come out as a lone "#".
    return text.containsOnly("0123456789ABCDEFabcdef");
}

juce::var position(double x, double y)
{
    auto object = newJsonObject();
    object->setProperty(doc_key::x, x);
    object->setProperty(doc_key::y, y);
    return object.get();
}

// A text from a buffer REAPER filled, up to its first zero byte.
std::string_view bufferText(const char* buffer, std::size_t size)
{
    // The length is capped at the buffer's size, so a buffer without a zero byte is read to its
    // end and no further. The view points into the buffer and must not outlive it.
    return {buffer, ::strnlen(buffer, size)};
}
} // namespace

juce::String normalizeColor(const juce::String& colour)
{
    if (colour.isEmpty())
        return defaultColour;
    // Only the characters are tested, not how many there are: "00ff88" becomes "#00ff88", while
    // "red" stays because "r" is no hex digit.
    if (colour.startsWithChar('#') || !isBareHex(colour))
        return colour;
    return "#" + colour;
}

int collapsedCommentWidth(const juce::ValueTree& comments, const juce::String& parentId)
{
    // Zero is the answer for "not collapsed" throughout: no parent, no comments tree, an unknown
    // parent or an open comment.
    if (parentId.isEmpty() || !comments.isValid())
        return 0;
    const auto comment = firstChildWithId(comments, parentId);
    if (!comment.isValid() || !(bool)comment[IDs::Collapsed])
        return 0;
    return (int)comment[IDs::Width];
}

juce::var makeFlowNode(const juce::String& id, const juce::String& type, double x, double y,
                       const juce::var& data, const juce::String& theme, bool hidden,
                       const juce::String& parentId, bool inCollapsedComment, int collapsedWidth)
{
    // Gathers two separate reasons, a collapsed comment and the hidden flag, either of which puts
    // the node at the back.
    bool behind = false;
    auto place = newJsonObject();
    if (inCollapsedComment)
    {
        // The x of 10 goes with the width below, which is the comment's less 20, to leave 10 free
        // on both sides: in a comment 300 wide the node spans 10 to 290.
        place->setProperty(doc_key::x, 10);
        place->setProperty(doc_key::y, 0);
        // The real position would otherwise be lost, since the fixed one takes its place. It is
        // written into the caller's own data object, which the node shares; data that is no object
        // is left alone.
        if (auto* dataObject = data.getDynamicObject())
        {
            dataObject->setProperty(doc_key::collapsedInComment, true);
            dataObject->setProperty(doc_key::preCollapseX, x);
            dataObject->setProperty(doc_key::preCollapseY, y);
        }
        behind = true;
    }
    else
    {
        place->setProperty(doc_key::x, x);
        place->setProperty(doc_key::y, y);
    }

    auto style = newJsonObject();
    style->setProperty(doc_key::nodeTheme, theme);
    if (hidden)
    {
        // Independent of the collapsed case: a hidden node inside a collapsed comment gets both
        // sets of style keys.
        style->setProperty(doc_key::visibility, "hidden");
        behind = true;
    }
    if (inCollapsedComment)
    {
        style->setProperty(doc_key::width, collapsedWidth - 20);
        style->setProperty(doc_key::height, 70);
        style->setProperty(doc_key::opacity, 0);
        style->setProperty(doc_key::pointerEvents, "none");
    }

    auto node = newJsonObject();
    node->setProperty(doc_key::id, id);
    node->setProperty(doc_key::type, type);
    node->setProperty(doc_key::position, place.get());
    node->setProperty(doc_key::style, style.get());
    node->setProperty(doc_key::data, data);
    // The class is made from the theme's name as it stands: "dark" gives "theme-dark".
    node->setProperty(doc_key::className, "theme-" + theme);
    // One below the -1 of the comment boxes, so the node lies behind them. Other nodes carry no
    // "zIndex" key.
    if (behind)
        node->setProperty(doc_key::zIndex, -2);
    // Set for open comments too, since the node belongs to its comment whether or not that is
    // collapsed.
    if (parentId.isNotEmpty())
        node->setProperty(doc_key::parentId, parentId);
    return node.get();
}

juce::var makeFlowNodeOf(const ExportContext& context, const juce::ValueTree& node,
                         const juce::String& id, const juce::String& type, const juce::var& data)
{
    const auto parentId = node[IDs::ParentComment].toString();
    const int width = collapsedCommentWidth(context.comments, parentId);
    // The width doubles as the collapsed flag: 0 means that the node keeps its own "X" and "Y".
    return makeFlowNode(id, type, node[IDs::X], node[IDs::Y], data, node[IDs::theme].toString(),
                        node[IDs::Hidden], parentId, width >= 1, width);
}

void exportCommentBoxes(ExportContext& context)
{
    for (const auto& comment : context.comments)
    {
        // A comment without an id still gets a box. Its id then comes from the clock, so it does
        // not stay the same from one export to the next.
        auto id = comment[IDs::id].toString();
        if (id.isEmpty())
            id = "comment-" + juce::String(juce::Time::currentTimeMillis());
        if (!context.inSelectedSlot(comment))
            continue;
        const bool collapsed = comment[IDs::Collapsed];
        const double width = comment[IDs::Width];
        const double height = comment[IDs::Height];

        auto data = newJsonObject();
        data->setProperty(doc_key::label, comment[IDs::Label].toString());
        data->setProperty(doc_key::color, normalizeColor(comment[IDs::Color].toString()));
        data->setProperty(doc_key::theme, comment[IDs::theme].toString());
        data->setProperty(doc_key::width, width);
        // The data keeps the full height even when the box is collapsed; only the style below
        // shrinks to 70, the height that nodes inside a collapsed comment get as well.
        data->setProperty(doc_key::height, height);
        data->setProperty(doc_key::collapsed, collapsed);
        data->setProperty(doc_key::slotId, comment[IDs::selected_slot].toString());

        auto style = newJsonObject();
        style->setProperty(doc_key::width, width);
        style->setProperty(doc_key::height, collapsed ? 70.0 : height);

        auto box = newJsonObject();
        box->setProperty(doc_key::id, id);
        box->setProperty(doc_key::type, "comment");
        box->setProperty(doc_key::position, position(comment[IDs::X], comment[IDs::Y]));
        box->setProperty(doc_key::dragHandle, ".comment-header");
        box->setProperty(doc_key::className, "comment-node");
        box->setProperty(doc_key::selectable, true);
        box->setProperty(doc_key::data, data.get());
        box->setProperty(doc_key::zIndex, -1);
        box->setProperty(doc_key::style, style.get());
        context.addNode(box.get());
    }
}

juce::String pageTypeOfMacrosChild(const juce::String& id)
{
    // Only the beginning of the id counts, in any letter case: "LFO_3" gives "lfoDrawer", and
    // whatever matches neither prefix is taken for a free link.
    if (id.startsWithIgnoreCase("macro"))
        return "macro";
    if (id.startsWithIgnoreCase("lfo"))
        return "lfoDrawer";
    return "control";
}

// Returned as an object pointer so that the caller can add further keys before wrapping it in a
// node. The id must not be empty, because it is compared with the learn and mapping ids, which are
// empty when nothing is being learned or mapped.
juce::DynamicObject::Ptr commonNodeData(ExportContext& context, const juce::ValueTree& node,
                                        const juce::String& id, int index)
{
    auto data = newJsonObject();
    data->setProperty(doc_key::idx, index);
    data->setProperty(doc_key::paramId, id);
    data->setProperty(doc_key::label, node[IDs::Text].toString());
    data->setProperty(doc_key::value, (double)node[IDs::Value]);
    data->setProperty(doc_key::color, normalizeColor(node[IDs::Color].toString()));
    data->setProperty(doc_key::theme, node[IDs::theme].toString());
    data->setProperty(doc_key::slotId, node[IDs::selected_slot].toString());
    data->setProperty(doc_key::isMidiLearning, id == context.inputs.midiLearnMacroId);
    data->setProperty(doc_key::isMapping, id == context.inputs.mappingMacroId);
    // Compared as text: a stored true reads as "1" and matches, as does the text "1", but the text
    // "true" does not.
    data->setProperty(doc_key::automationBypassed, node[IDs::AutomationBypassed].toString() == "1");
    data->setProperty(doc_key::automationLaneVisible, automationLaneVisible(context, id));
    if (context.slotAutomation.isNotEmpty())
        data->setProperty(doc_key::automationMode, context.slotAutomation);
    if (node.hasProperty(IDs::collapsed))
        data->setProperty(doc_key::isCollapsed, (bool)node[IDs::collapsed]);
    if (node.hasProperty(IDs::showModArcs))
        data->setProperty(doc_key::showModArcs, (bool)node[IDs::showModArcs]);
    // Controller 0 is a valid number and is kept; a negative one means none is assigned, and the
    // key is left out.
    if (node.hasProperty(IDs::MidiCC) && (int)node[IDs::MidiCC] >= 0)
        data->setProperty(doc_key::midiCC, (int)node[IDs::MidiCC]);
    return data;
}

bool automationLaneVisible(ExportContext& context, const juce::String& nodeId)
{
    const auto* carrier = context.inputs.carriers == nullptr
                              ? nullptr
                              : findCarrier(*context.inputs.carriers, nodeId);
    // The function pointers are checked before the first of them is called, since a host may not
    // provide them.
    if (carrier == nullptr ||
        !ReaperApi::bound(ReaperApi::GetFXEnvelope, ReaperApi::GetSetEnvelopeInfo_String,
                          ReaperApi::GetEnvelopeStateChunk))
        return false;
    // The carrier's track and effect index are looked up afresh for each export, because effects
    // can be moved or removed between two of them.
    const auto location = carrier->resolve();
    if (!location.found)
        return false;
    // Parameter 0 is the first one. The last argument, false, asks REAPER not to create a missing
    // envelope, so that an export does not change the project.
    auto* envelope = ReaperApi::GetFXEnvelope(location.track, location.fxIndex, 0, false);
    if (envelope == nullptr)
        return false;

    // Zeroed beforehand, so the name reads as empty if REAPER writes nothing. The false in the
    // call below means read, not set.
    char name[256] = {};
    ReaperApi::GetSetEnvelopeInfo_String(envelope, "ENVELOPENAME", name, false);
    if (bufferText(name, sizeof(name)).find("MIDI") != std::string_view::npos)
        return false;

    // Read whole, however long the lane: a chunk cut short would say nothing
    // about its "VIS" line.
    const auto chunk = readWholeEnvelopeChunk(envelope, context.chunkBuffer());
    // A lane line starting "VIS 1" means shown and "VIS 0" hidden. A chunk that could not be read
    // counts as not shown.
    return chunk && chunk->find("VIS 1") != std::string_view::npos;
}
