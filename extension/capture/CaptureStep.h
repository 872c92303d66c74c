#pragma once

// The timer tick's capture step: outside mapping mode the change detection,
// in both modes the descriptor notice to the page, in mapping mode the
// capture of the touched target as a linked knob.

#include <functional>

class Extension;

// `refreshPage` asks for the page's full refresh after a knob was added.
void runParameterCapture(Extension& extension, const std::function<void()>& refreshPage);

// Sends the descriptor of the pending change when its text changed since the
// last one sent (the page hears only while its editor is open).
void sendTouchedDescriptor(Extension& extension);
