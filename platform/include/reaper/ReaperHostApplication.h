#pragma once

// REAPER's host-extension interface, which a VST3 plug-in obtains by querying
// the host context with IReaperHostApplication_iid. Declared on the VST3
// SDK's FUnknown (the SDK headers that come with JUCE).

// The SDK's header is not written for our warnings.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "pluginterfaces/base/funknown.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

class IReaperHostApplication : public Steinberg::FUnknown
{
public:
    // Entry point of the named API function, or null when REAPER lacks it.
    virtual void* PLUGIN_API getReaperApi(const char* funcname) = 0;

    // The object hosting the plug-in instance: 1 track, 2 take, 3 project,
    // 4 the FX's DSP context, 5 track channel information; null otherwise.
    virtual void* PLUGIN_API getReaperParent(Steinberg::uint32 w) = 0;

    // Multi-purpose call; null when unsupported.
    virtual void* PLUGIN_API reaperExtended(Steinberg::uint32 call, void* parm1, void* parm2,
                                            void* parm3) = 0;
};

// Interface id {79655E36-77EE-4267-A573-FEF74912C27C}, in the SDK's byte
// order for this platform.
static const Steinberg::TUID IReaperHostApplication_iid =
    INLINE_UID(0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
