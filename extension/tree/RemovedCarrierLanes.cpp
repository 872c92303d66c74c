/*
 * Saves the envelope chunk of a departing carrier under its node's id in
 * extension.removedCarrierLanes, and later writes it to the carrier found under that same id.
 */
#include "extension/tree/RemovedCarrierLanes.h"

#include "extension/instance/Extension.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/carriers/CarrierEnvelope.h"

void keepCarrierLane(Extension& extension, const juce::ValueTree& node)
{
    const auto id = node[IDs::id].toString();
    if (id.isEmpty() || findCarrier(extension.carriers, id) == nullptr)
        return;
    // A chunk kept earlier under this id is overwritten only when a new one could be read.
    if (auto chunk = readWholeEnvelopeChunk(carrierValueEnvelope(extension.carriers, id, false)))
        extension.removedCarrierLanes[id] = std::move(*chunk);
}

void restoreCarrierLanes(Extension& extension)
{
    auto& lanes = extension.removedCarrierLanes;
    for (auto lane = lanes.begin(); lane != lanes.end();)
    {
        const auto& id = lane->first;
        const bool back = extension.macrosTree.getChildWithProperty(IDs::id, id).isValid() &&
                          findCarrier(extension.carriers, id) != nullptr;
        // A lane still waiting for its node or its carrier stays for a later call.
        if (!back)
        {
            ++lane;
            continue;
        }
        if (auto* envelope = carrierValueEnvelope(extension.carriers, id, true);
            envelope != nullptr && ReaperApi::SetEnvelopeStateChunk)
            ReaperApi::SetEnvelopeStateChunk(envelope, lane->second.c_str(), false);
        // The erase yields the next lane, hence no step in the loop header. `id` refers into the
        // erased entry and must not be used after this.
        lane = lanes.erase(lane);
    }
}
