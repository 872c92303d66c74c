#pragma once

// True while a text field or text area of the editor page has the keyboard
// focus. While it is set, REAPER's transport commands and keyboard shortcuts
// are kept from REAPER so that typing reaches the page.
//
// Process-wide, false at load, used only on the message thread. Writers: the
// page's focus and blur events, and the page host's destructor (a closed page
// never reports the blur).
extern bool textInputHasFocus;
