#pragma once

// The VST3 SDK interface headers the host is written against (the copy that
// comes with JUCE), and small helpers for implementing their interfaces.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstring>

namespace vst3host
{
using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::uint32;

inline bool sameIid(const Steinberg::TUID a, const Steinberg::TUID b)
{
    return std::memcmp(a, b, sizeof(Steinberg::TUID)) == 0;
}

// Answers a queryInterface with `object` (add-ref'ed) or with kNoInterface.
template <typename Interface> tresult answer(Interface* object, void** out)
{
    if (out == nullptr)
        return Steinberg::kInvalidArgument;
    *out = object;
    if (object == nullptr)
        return Steinberg::kNoInterface;
    object->addRef();
    return Steinberg::kResultOk;
}

// Releases a plug-in interface pointer when it goes out of scope.
template <typename Interface> class Ref
{
public:
    Ref() = default;
    explicit Ref(Interface* adopted) : pointer(adopted) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            pointer = other.pointer;
            other.pointer = nullptr;
        }
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (pointer != nullptr)
            pointer->release();
        pointer = nullptr;
    }
    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    void** out()
    {
        reset();
        return reinterpret_cast<void**>(&pointer);
    }

    // Another interface of the same object, or an empty Ref.
    template <typename Other> Ref<Other> query(const Steinberg::TUID iid) const
    {
        Ref<Other> result;
        if (pointer != nullptr &&
            pointer->queryInterface(iid, result.out()) != Steinberg::kResultOk)
            result.reset();
        return result;
    }

private:
    Interface* pointer = nullptr;
};
} // namespace vst3host

#include <atomic>

// Reference counting of objects the host owns: the counts are kept for the
// plug-in's sake, but the owner decides the object's lifetime.
#define VST3HOST_HOST_OWNED_REFCOUNT                                                               \
    Steinberg::uint32 PLUGIN_API addRef() override                                                 \
    {                                                                                              \
        return ++references;                                                                       \
    }                                                                                              \
    Steinberg::uint32 PLUGIN_API release() override                                                \
    {                                                                                              \
        return --references;                                                                       \
    }                                                                                              \
    std::atomic<Steinberg::uint32> references{1};
