#include "platform/vst3host/ProcessSupport.h"

namespace vst3host
{
tresult PLUGIN_API EventList::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) || sameIid(queried, Steinberg::Vst::IEventList_iid))
        return answer(static_cast<Steinberg::Vst::IEventList*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Steinberg::Vst::Event& e)
{
    if (index < 0 || index >= static_cast<int32>(events.size()))
        return Steinberg::kInvalidArgument;
    e = events[static_cast<std::size_t>(index)];
    return Steinberg::kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Steinberg::Vst::Event& e)
{
    if (events.size() == events.capacity())
        return Steinberg::kOutOfMemory;
    events.push_back(e);
    return Steinberg::kResultOk;
}

tresult PLUGIN_API NoParameterChanges::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) ||
        sameIid(queried, Steinberg::Vst::IParameterChanges_iid))
        return answer(static_cast<Steinberg::Vst::IParameterChanges*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API ComponentHandler::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) ||
        sameIid(queried, Steinberg::Vst::IComponentHandler_iid))
        return answer(static_cast<Steinberg::Vst::IComponentHandler*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API ComponentHandler::beginEdit(Steinberg::Vst::ParamID)
{
    return Steinberg::kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Steinberg::Vst::ParamID,
                                                 Steinberg::Vst::ParamValue)
{
    ++edits;
    return Steinberg::kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Steinberg::Vst::ParamID)
{
    return Steinberg::kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32)
{
    ++restarts;
    return Steinberg::kResultOk;
}
} // namespace vst3host
