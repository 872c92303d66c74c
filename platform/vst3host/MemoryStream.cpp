#include "platform/vst3host/MemoryStream.h"

#include <algorithm>

namespace vst3host
{
tresult PLUGIN_API MemoryStream::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (sameIid(iid, Steinberg::FUnknown_iid) || sameIid(iid, Steinberg::IBStream_iid))
        return answer(static_cast<Steinberg::IBStream*>(this), obj);
    if (sameIid(iid, Steinberg::ISizeableStream_iid))
        return answer(static_cast<Steinberg::ISizeableStream*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (buffer == nullptr || numBytes < 0)
        return Steinberg::kInvalidArgument;
    const std::size_t available = bytes.size() - std::min(position, bytes.size());
    const std::size_t n = std::min(available, static_cast<std::size_t>(numBytes));
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(n);
    return Steinberg::kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if ((buffer == nullptr && numBytes > 0) || numBytes < 0)
        return Steinberg::kInvalidArgument;
    const std::size_t n = static_cast<std::size_t>(numBytes);
    if (position + n > bytes.size())
        bytes.resize(position + n);
    if (n > 0)
        std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return Steinberg::kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(Steinberg::int64 pos, int32 mode, Steinberg::int64* result)
{
    Steinberg::int64 base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<Steinberg::int64>(position);
    else if (mode == kIBSeekEnd)
        base = static_cast<Steinberg::int64>(bytes.size());
    else if (mode != kIBSeekSet)
        return Steinberg::kInvalidArgument;
    const Steinberg::int64 target = base + pos;
    if (target < 0)
        return Steinberg::kInvalidArgument;
    position = static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell(Steinberg::int64* pos)
{
    if (pos == nullptr)
        return Steinberg::kInvalidArgument;
    *pos = static_cast<Steinberg::int64>(position);
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API MemoryStream::getStreamSize(Steinberg::int64& size)
{
    size = static_cast<Steinberg::int64>(bytes.size());
    return Steinberg::kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(Steinberg::int64 size)
{
    if (size < 0)
        return Steinberg::kInvalidArgument;
    bytes.resize(static_cast<std::size_t>(size));
    return Steinberg::kResultOk;
}
} // namespace vst3host
