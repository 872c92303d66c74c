#include "platform/reaper/Api.h"

#include <algorithm>
#include <cstring>

namespace simreaper
{
void copyOut(char* buffer, int size, const std::string& text)
{
    if (buffer == nullptr || size <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
} // namespace simreaper
