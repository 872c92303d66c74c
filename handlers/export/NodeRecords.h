#pragma once

// The page's node objects: the one builder every macro, LFO, envelope, link
// and knob node goes through, the comment boxes, and the data every exported
// child of "Macros" starts with.

#include "handlers/export/ExportContext.h"

// "#" put before a colour of bare hex digits; "#ff0055" for no colour; any
// other text as it is.
juce::String normalizeColor(const juce::String& colour);

// The width of the comment a node sits in when that comment is collapsed
// (fraction dropped), else 0.
int collapsedCommentWidth(const juce::ValueTree& comments, const juce::String& parentId);

// A page node object. Inside a collapsed comment the node shrinks to a
// hidden strip at the comment's top, and its data gains the position it
// returns to; `data` is shared, not copied.
juce::var makeFlowNode(const juce::String& id, const juce::String& type, double x, double y,
                       const juce::var& data, const juce::String& theme, bool hidden,
                       const juce::String& parentId, bool inCollapsedComment, int collapsedWidth);

// makeFlowNode for a tree node of the given page type, placed by its "X",
// "Y", "Hidden" and "ParentComment", themed by its "theme".
juce::var makeFlowNodeOf(const ExportContext& context, const juce::ValueTree& node,
                         const juce::String& id, const juce::String& type, const juce::var& data);

// One comment box per comment of the selected slot (or of none), in order.
void exportCommentBoxes(ExportContext& context);

// The page type of a child of "Macros" by its id: "macro", "lfoDrawer"
// (LFOs and envelopes) or "control" (a free link entry).
juce::String pageTypeOfMacrosChild(const juce::String& id);

// The data every exported child of "Macros" starts with; `index` is its
// position among all children of "Macros".
juce::DynamicObject::Ptr commonNodeData(ExportContext& context, const juce::ValueTree& node,
                                        const juce::String& id, int index);

// Whether the automation lane of the first parameter of the node's carrier
// is shown in REAPER. False whenever that cannot be told: no carrier, its
// effect gone, no envelope, a MIDI envelope, an unreadable chunk or one too
// large for the buffer.
bool automationLaneVisible(ExportContext& context, const juce::String& nodeId);
