/*
 * Inverts the stored collapsed flag, so missing settings count as showing the arcs.
 */
#include "editing/graph/NodeSettings.h"

#include "extension/settings/ApplicationSettings.h"

bool newNodesShowModArcs()
{
    const auto* settings = ApplicationSettings::getInstance()->userSettings;
    return settings == nullptr || !settings->getBoolValue("global.collapsedArcs", false);
}
