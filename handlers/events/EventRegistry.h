#pragma once

// The page's events and native functions as the WebView registers them: one
// table of (name, kind, handler) rows in registration order. Every handler
// has the signature of PageEventHandler and lives in the file of its group
// (see the includes of EventRegistry.cpp); a handler whose body is still
// empty leaves its event without effect. The frame they share (payload
// reading, node lookup, undo grouping, flags, refresh) is EventFrame.h.

#include "handlers/events/EventFrame.h"

#include <span>

enum class PageEventKind
{
    nativeFunction,
    event
};

using PageEventHandler = void (*)(EventContext& context, const juce::var& payload);

struct PageEventEntry
{
    const char* name;
    PageEventKind kind;
    PageEventHandler handler;
};

// The 99 rows, in registration order.
std::span<const PageEventEntry> pageEventTable();

// `options` with every row registered: an event listener per event, a native
// function per native function. Each registered closure holds the WebView
// and its row, and hands the payload (a native function's first argument,
// void without one) to WebView::receivePageEvent.
juce::WebBrowserComponent::Options withPageEvents(juce::WebBrowserComponent::Options options,
                                                  WebView& webView);
