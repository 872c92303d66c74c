/*
 * Passes the request on through the weak reference, checked each time.
 */
#include "pagechannel/host/PageRefresh.h"

void refreshPage(const WebViewRef& webView, const juce::String& reason)
{
    if (auto* view = webView.getComponent())
        view->fullRefresh(reason);
}
