#include "plugin/TextInputFocus.h"

bool textInputHasFocus = false;
