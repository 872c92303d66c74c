#include "platform/reaper/ApiTable.h"

#include "platform/reaper/Api.h"

#include <cstring>
#include <type_traits>

namespace simreaper
{
namespace
{
struct Entry
{
    const char* name;
    void* function;
};

// Each implementation must have exactly the signature of the shared list.
#define FERRULO_SIM_CHECK(name, ret, params)                                                       \
    static_assert(std::is_same_v<decltype(&api::name), reaper::fn::name>,                          \
                  "simulated " #name " has the wrong signature");
FERRULO_REAPER_FUNCTIONS(FERRULO_SIM_CHECK)
#undef FERRULO_SIM_CHECK

const Entry entries[] = {
#define FERRULO_SIM_ENTRY(name, ret, params) {#name, reinterpret_cast<void*>(&api::name)},
    FERRULO_REAPER_FUNCTIONS(FERRULO_SIM_ENTRY)
#undef FERRULO_SIM_ENTRY
};
} // namespace

void* lookUpFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& entry : entries)
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}
} // namespace simreaper
