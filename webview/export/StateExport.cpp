#include "extension/instance/Extension.h"

void Extension::parseReact() {}
