#include "extension/Extension.h"

Extension::Extension() = default;

Extension::~Extension() = default;
