#include "extension/Extension.h"

void Extension::timerTick() {}
