// The timer tick's steps that keep the project the way this plug-in owns it:
// after each project change, the slot tracks in order, one instance of the
// plug-in, the slot tracks named and MIDI routed; on every tick, nothing but
// the maker's effects on the slot tracks.

#include "extension/instance/Extension.h"
#include "extension/slots/ForeignSlotFx.h"
#include "extension/instance/SingleInstance.h"
#include "extension/slots/SlotTrackNames.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/ReaperApi.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <utility>

namespace
{
bool holdsInstanceFx(const ProjectScan& scan)
{
    return findHostTrack(scan).has_value();
}
} // namespace

std::vector<InstanceIdentity*> Extension::instancesOfProject()
{
    std::vector<InstanceIdentity*> identities{&instanceIdentity};
    if (const auto boundExtensions = instanceParts().boundExtensions)
        for (auto* other : boundExtensions())
            if (other != this && other->project == project)
                identities.push_back(&other->instanceIdentity);
    return identities;
}

void Extension::handleProjectChange()
{
    const int changes =
        ReaperApi::GetProjectStateChangeCount ? ReaperApi::GetProjectStateChangeCount(project) : 0;
    const int tracks = ReaperApi::CountTracks ? ReaperApi::CountTracks(project) : 0;
    if (changes == lastStateChangeCount && tracks == lastTrackCount)
        return;
    lastStateChangeCount = changes;
    lastTrackCount = tracks;

    scanProject();
    syncSlotTrackOrder();

    // Decided before anything is deleted: deleting another instance's FX
    // destroys that instance and its identity.
    const auto identities = instancesOfProject();
    recogniseInstances(projectScan, identities);
    auto condemned =
        keepOneInstance(projectScan, possibleOwnFx(projectScan, instanceIdentity, identities));
    if (!condemned.empty())
    {
        // This instance may be among them: it goes after its tick.
        removeAfterTick(std::move(condemned));
        return;
    }

    if (holdsInstanceFx(projectScan))
        renameSlotTracks(slot_tree::slotsOf(rootTree));
    if (tracks != 0)
        ensureMidiRouting();
}

void Extension::removeAfterTick(std::vector<InstanceFx> condemned)
{
    removalPending = true;
    const juce::WeakReference<Extension> self(this);
    const bool posted = juce::MessageManager::callAsync(
        [self, condemned = std::move(condemned)]
        {
            // Gone meanwhile: whoever ticks next applies the rule afresh.
            if (self.get() == nullptr)
                return;
            removeInstanceFx(condemned);
            // Still here: the FX that went were other instances'.
            if (auto* extension = self.get())
                extension->removalPending = false;
        });
    if (!posted)
        removalPending = false; // the next project change tries again
}

void Extension::removeForeignFxFromSlotTracks()
{
    removeForeignSlotFx(slot_tree::slotsOf(rootTree), instanceIdentity.fxGuid);
}
