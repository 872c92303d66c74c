#pragma once

#include "handlers/events/EventFrame.h"

// Comment boxes: adding, collapsing, resizing and labelling.
namespace page_events
{
// "REQUEST_ADD_COMMENT"
void onRequestAddComment(EventContext& context, const juce::var& payload);
// "COMMENT_COLLAPSED_CHANGE"
void onCommentCollapsedChange(EventContext& context, const juce::var& payload);
// "COMMENT_RESIZED"
void onCommentResized(EventContext& context, const juce::var& payload);
// "COMMENT_LABEL_CHANGE"
void onCommentLabelChange(EventContext& context, const juce::var& payload);
} // namespace page_events
