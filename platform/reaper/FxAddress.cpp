#include "platform/reaper/FxAddress.h"

#include <algorithm>
#include <vector>

namespace simreaper
{
namespace
{
Fx* resolveInChain(FxChain& top, int index)
{
    if (index < 0)
        return nullptr;
    if ((index & containerFlag) == 0)
        return index < static_cast<int>(top.fx.size()) ? top.fx[static_cast<size_t>(index)]
                                                       : nullptr;
    long rest = index & ~(containerFlag | recordChainFlag);
    FxChain* chain = &top;
    Fx* fx = nullptr;
    while (rest > 0)
    {
        const long radix = static_cast<long>(chain->fx.size()) + 1;
        const long position = rest % radix;
        rest /= radix;
        if (position == 0)
            return nullptr;
        fx = chain->fx[static_cast<size_t>(position - 1)];
        if (rest > 0)
        {
            if (fx->kind != FxKind::Container)
                return nullptr;
            chain = &fx->children;
        }
    }
    return fx;
}

int positionIn(const FxChain& chain, const Fx* fx)
{
    const auto it = std::find(chain.fx.begin(), chain.fx.end(), fx);
    return it == chain.fx.end() ? -1 : static_cast<int>(it - chain.fx.begin());
}
} // namespace

Fx* resolveTrackFx(Track* track, int index)
{
    if (track == nullptr || index < 0)
        return nullptr;
    FxChain& top = (index & recordChainFlag) != 0 ? track->recordFx : track->fx;
    if ((index & containerFlag) == 0)
        index &= ~recordChainFlag;
    return resolveInChain(top, index);
}

Fx* resolveTakeFx(Take* take, int index)
{
    if (take == nullptr || (index & recordChainFlag) != 0)
        return nullptr;
    return resolveInChain(take->fx, index);
}

FxChain* topChainOf(const Fx* fx)
{
    while (fx->parentContainer != nullptr)
        fx = fx->parentContainer;
    return fx->ownerChain;
}

int addressOf(const Fx* fx)
{
    // Positions and chain sizes from the top down.
    std::vector<const Fx*> path;
    for (const Fx* f = fx; f != nullptr; f = f->parentContainer)
        path.insert(path.begin(), f);
    const int flag = fx->inRecordChain ? recordChainFlag : 0;
    if (path.size() == 1)
        return positionIn(*fx->ownerChain, fx) + flag;
    long address = 0;
    long weight = 1;
    for (const Fx* f : path)
    {
        address += (positionIn(*f->ownerChain, f) + 1) * weight;
        weight *= static_cast<long>(f->ownerChain->fx.size()) + 1;
    }
    return static_cast<int>(address) + containerFlag + flag;
}
} // namespace simreaper
