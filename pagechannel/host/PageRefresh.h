#pragma once

#include "pagechannel/protocol/PageUpdateBatch.h"

// The page's full refresh (WebView::fullRefresh) with a reason, when the
// reference names a live WebView; nothing while the editor is closed.
void refreshPage(const WebViewRef& webView, const juce::String& reason);
