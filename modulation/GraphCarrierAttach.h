#pragma once

#include "modulation/ParamLinkJSFX.h"

#include <vector>

class ParamLinkManager;
struct ProjectTrackInfo;

// The rebuild's way to a node's carrier: the carrier made (or already there)
// for a "Macros" node, or none; slotTrackMissing tells a failure worth
// retrying (the slot's track is not in the project scan yet) from one that
// is not (REAPER would not add the effect).
struct AttachedCarrier
{
    ParamLinkJSFX* carrier = nullptr;
    bool slotTrackMissing = false;
};

AttachedCarrier attachCarrier(ParamLinkManager& graph, const juce::ValueTree& node,
                              CarrierList& carriers,
                              const std::vector<ProjectTrackInfo>& projectScan);
