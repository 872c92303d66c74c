// Starting an instance once REAPER's functions are bound, and the project scan.

#include "extension/instance/Extension.h"

#include "foundation/host/ReaperApi.h"

void Extension::start()
{
    if (ReaperApi::EnumProjects)
        project = ReaperApi::EnumProjects(-1, nullptr, 0);
    if (ReaperApi::GetProjectStateChangeCount)
        lastStateChangeCount = ReaperApi::GetProjectStateChangeCount(project);
    scanProject();
    syncSlotTrackOrder();
    paramLinkManager.setTree(rootTree);
    sendPing();
    lastPingTime = millisecondClock();
}

void Extension::scanProject()
{
    projectScan = readProjectScan(project);
    // Every destination is looked up again by its GUIDs on the next update.
    paramLinkManager.reResolve = true;
}
