#pragma once

#include "pagechannel/protocol/PageUpdateBatch.h"

// The page's full refresh (PageHost::fullRefresh) with a reason, when the
// reference names a live page host; nothing while the editor is closed.
void refreshPage(const WebViewRef& webView, const juce::String& reason);
