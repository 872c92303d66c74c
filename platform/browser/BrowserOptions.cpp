#include "browser/WebBrowserComponent.h"

namespace ferrulo::browser
{
namespace
{
template <class Object, class Member, class Value>
Object withMember(const Object& object, Member member, Value&& value)
{
    auto copy = object;
    copy.*member = std::forward<Value>(value);
    return copy;
}
} // namespace

using Options = WebBrowserComponent::Options;
using WinWebView2 = Options::WinWebView2;

WinWebView2 WinWebView2::withDLLLocation(const juce::File& location) const
{
    return withMember(*this, &WinWebView2::dllLocation, location);
}

WinWebView2 WinWebView2::withUserDataFolder(const juce::File& folder) const
{
    return withMember(*this, &WinWebView2::userDataFolder, folder);
}

WinWebView2 WinWebView2::withStatusBarDisabled() const
{
    return withMember(*this, &WinWebView2::statusBarDisabled, true);
}

WinWebView2 WinWebView2::withBuiltInErrorPageDisabled() const
{
    return withMember(*this, &WinWebView2::builtInErrorPageDisabled, true);
}

WinWebView2 WinWebView2::withBackgroundColour(const juce::Colour& colour) const
{
    return withMember(*this, &WinWebView2::backgroundColour, colour);
}

Options Options::withBackend(Backend backendIn) const
{
    return withMember(*this, &Options::backend, backendIn);
}

Options Options::withWinWebView2Options(const WinWebView2& options) const
{
    return withMember(*this, &Options::winWebView2, options);
}

Options Options::withResourceProvider(ResourceProvider provider,
                                      std::optional<juce::String> allowedOriginIn) const
{
    auto copy = withMember(*this, &Options::resourceProvider, std::move(provider));
    copy.allowedOrigin = std::move(allowedOriginIn);
    return copy;
}

Options Options::withNativeIntegrationEnabled(bool enabled) const
{
    return withMember(*this, &Options::nativeIntegrationsEnabled, enabled);
}

Options Options::withNativeFunction(const juce::Identifier& name, NativeFunction function) const
{
    auto copy = *this;
    copy.nativeFunctions.emplace_back(name, std::move(function));
    return copy;
}

Options Options::withEventListener(const juce::Identifier& eventId,
                                   NativeEventListener listener) const
{
    auto copy = *this;
    copy.eventListeners.emplace_back(eventId, std::move(listener));
    return copy;
}
} // namespace ferrulo::browser
