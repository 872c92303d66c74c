/*
 * Keeps the one table in a function-local static, ready from the first call on.
 */
#include "extension/instance/InstanceParts.h"

namespace
{
InstanceParts& processParts()
{
    static InstanceParts parts;
    return parts;
}
} // namespace

const InstanceParts& instanceParts()
{
    return processParts();
}

void setInstanceParts(const InstanceParts& parts)
{
    processParts() = parts;
}
