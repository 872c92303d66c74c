#include "modulation/GraphCarrierAttach.h"

#include "modulation/GraphTreeNames.h"

AttachedCarrier attachCarrier(ParamLinkManager&, const juce::ValueTree& node, CarrierList& carriers,
                              const std::vector<ProjectTrackInfo>&)
{
    if (auto* carrier = findCarrier(carriers, GraphTreeNames::idOf(node)))
        return {carrier, false};
    return {nullptr, true};
}
