// Starting an instance once REAPER's functions are bound, and the project scan.

#include "extension/instance/Extension.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/shared/ConsoleMessage.h"

void Extension::start()
{
    // What the first instance had to say before the console was bound (a
    // settings file set aside as it opened them).
    showHeldConsoleMessages();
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
