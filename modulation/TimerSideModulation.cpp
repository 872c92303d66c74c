/*
 * Gives applyModulation an empty body, so a call changes nothing.
 */
#include "modulation/ParamLinkManager.h"

void ParamLinkManager::applyModulation() {}
