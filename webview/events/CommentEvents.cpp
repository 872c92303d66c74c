#include "webview/events/CommentEvents.h"

namespace page_events
{
void onRequestAddComment(EventContext&, const juce::var&) {}

void onCommentCollapsedChange(EventContext&, const juce::var&) {}

void onCommentResized(EventContext&, const juce::var&) {}

void onCommentLabelChange(EventContext&, const juce::var&) {}
} // namespace page_events
