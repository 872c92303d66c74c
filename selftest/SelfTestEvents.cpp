/*
 * Accepts the page's test-run event and does nothing with it.
 */
#include "selftest/SelfTestEvents.h"

namespace page_events
{
void onRunJsfxTests(EventContext&, const juce::var&) {}
} // namespace page_events
