/*
 * Defines the process-wide flag for text input focus, initially false.
 */
#include "plugin/editor/TextInputFocus.h"

bool textInputHasFocus = false;
