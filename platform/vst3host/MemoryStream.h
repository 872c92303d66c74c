#pragma once

// A growable in-memory byte stream for saving and restoring plug-in state.

#include "platform/vst3host/Vst3.h"

#include <cstdint>
#include <vector>

namespace vst3host
{
class MemoryStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> contents) : bytes(std::move(contents)) {}
    virtual ~MemoryStream() = default;

    const std::vector<std::uint8_t>& data() const { return bytes; }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult PLUGIN_API seek(Steinberg::int64 pos, int32 mode, Steinberg::int64* result) override;
    tresult PLUGIN_API tell(Steinberg::int64* pos) override;
    tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override;
    tresult PLUGIN_API setStreamSize(Steinberg::int64 size) override;

private:
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};
} // namespace vst3host
