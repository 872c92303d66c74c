#pragma once

// The small host-side objects a VST3 plug-in talks to while it runs: the
// event list of a block, the (empty) parameter changes, and the component
// handler that receives the controller's edits.

#include "platform/vst3host/Vst3.h"

#include <atomic>
#include <vector>

namespace vst3host
{
// A fixed-capacity event list; adding never allocates, so the audio thread
// may fill it.
class EventList : public Steinberg::Vst::IEventList
{
public:
    explicit EventList(std::size_t capacity = 512) { events.reserve(capacity); }
    virtual ~EventList() = default;

    void clear() { events.clear(); }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Steinberg::Vst::Event& e) override;
    tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

private:
    std::vector<Steinberg::Vst::Event> events;
};

// No parameter changes: the host automates no plug-in parameter.
class NoParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~NoParameterChanges() = default;
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    int32 PLUGIN_API getParameterCount() override { return 0; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32) override
    {
        return nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  int32& index) override
    {
        index = -1;
        return nullptr;
    }
};

// Counts what the controller reports; the stand-in has no automation lanes
// for plug-in parameters.
class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    virtual ~ComponentHandler() = default;
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override;
    tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;

    std::atomic<int> edits{0};
    std::atomic<int> restarts{0};
};
} // namespace vst3host
