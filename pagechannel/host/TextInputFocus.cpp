/*
 * Defines the one flag behind the header's extern declaration.
 */
#include "pagechannel/host/TextInputFocus.h"

bool textInputHasFocus = false;
