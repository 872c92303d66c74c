#pragma once

// The web browser component with native integration: native functions and
// event listeners the page can reach, a resource provider that serves the
// page, and scripts run in the page. Same names and shapes as the framework's
// web browser component on platforms that have one; here the page is served
// over a loopback bridge (HTTP and a WebSocket on 127.0.0.1) and shown by
// whatever browser opens the page's address.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ferrulo::browser
{
class BrowserBridge;

class WebBrowserComponent : public juce::Component
{
public:
    struct Resource
    {
        std::vector<std::byte> data;
        juce::String mimeType;
    };

    using ResourceProvider = std::function<std::optional<Resource>(const juce::String&)>;
    using NativeFunctionArgs = juce::Array<juce::var>;
    using NativeFunctionCompletion = std::function<void(juce::var)>;
    using NativeFunction = std::function<void(const NativeFunctionArgs&, NativeFunctionCompletion)>;
    using NativeEventListener = std::function<void(juce::var)>;

    // The outcome of a script run in the page: its value, or why there is none.
    class EvaluationResult
    {
    public:
        struct Error
        {
            enum class Type
            {
                unknown,
                javascriptException,
                unsupportedReturnType
            };

            Type type = Type::unknown;
            juce::String message;
        };

        explicit EvaluationResult(juce::var resultIn) : result(std::move(resultIn)) {}
        explicit EvaluationResult(Error errorIn) : error(std::move(errorIn)) {}

        const juce::var* getResult() const { return result ? &*result : nullptr; }
        const Error* getError() const { return error ? &*error : nullptr; }

    private:
        std::optional<juce::var> result;
        std::optional<Error> error;
    };

    using EvaluationCallback = std::function<void(EvaluationResult)>;

    class Options
    {
    public:
        enum class Backend
        {
            defaultBackend,
            ie,
            webview2
        };

        // Settings of the WebView2 engine; kept for the component, which has
        // no engine of its own to apply them to.
        class WinWebView2
        {
        public:
            WinWebView2 withDLLLocation(const juce::File& location) const;
            WinWebView2 withUserDataFolder(const juce::File& folder) const;
            WinWebView2 withStatusBarDisabled() const;
            WinWebView2 withBuiltInErrorPageDisabled() const;
            WinWebView2 withBackgroundColour(const juce::Colour& colour) const;

            juce::File getDLLLocation() const { return dllLocation; }
            juce::File getUserDataFolder() const { return userDataFolder; }
            bool getIsStatusBarDisabled() const { return statusBarDisabled; }
            bool getIsBuiltInErrorPageDisabled() const { return builtInErrorPageDisabled; }
            juce::Colour getBackgroundColour() const { return backgroundColour; }

        private:
            juce::File dllLocation, userDataFolder;
            bool statusBarDisabled = false, builtInErrorPageDisabled = false;
            juce::Colour backgroundColour = juce::Colours::white;
        };

        Options withBackend(Backend backend) const;
        Options withWinWebView2Options(const WinWebView2& options) const;
        Options
        withResourceProvider(ResourceProvider provider,
                             std::optional<juce::String> allowedOrigin = std::nullopt) const;
        Options withNativeIntegrationEnabled(bool enabled = true) const;
        Options withNativeFunction(const juce::Identifier& name, NativeFunction function) const;
        Options withEventListener(const juce::Identifier& eventId,
                                  NativeEventListener listener) const;

        Backend getBackend() const { return backend; }
        const WinWebView2& getWinWebView2BackendOptions() const { return winWebView2; }
        const ResourceProvider& getResourceProvider() const { return resourceProvider; }
        const std::optional<juce::String>& getAllowedOrigin() const { return allowedOrigin; }
        bool getNativeIntegrationsEnabled() const { return nativeIntegrationsEnabled; }
        const std::vector<std::pair<juce::Identifier, NativeFunction>>& getNativeFunctions() const
        {
            return nativeFunctions;
        }
        const std::vector<std::pair<juce::Identifier, NativeEventListener>>&
        getEventListeners() const
        {
            return eventListeners;
        }

    private:
        Backend backend = Backend::defaultBackend;
        WinWebView2 winWebView2;
        ResourceProvider resourceProvider;
        std::optional<juce::String> allowedOrigin;
        bool nativeIntegrationsEnabled = false;
        std::vector<std::pair<juce::Identifier, NativeFunction>> nativeFunctions;
        std::vector<std::pair<juce::Identifier, NativeEventListener>> eventListeners;
    };

    // Starts serving at once; the page appears when a browser opens
    // getPageAddress() (goToURL of the resource-provider root sets it).
    explicit WebBrowserComponent(const Options& options);
    WebBrowserComponent();
    ~WebBrowserComponent() override;

    // Opens a URL. A URL under getResourceProviderRoot() is the page served
    // by the resource provider, at this component's loopback address.
    void goToURL(const juce::String& url, const juce::StringArray* headers = nullptr,
                 const juce::MemoryBlock* postData = nullptr);

    // Runs a script in the page. Scripts run in the order they were sent;
    // those sent before the page has connected wait for it.
    void evaluateJavascript(const juce::String& script, EvaluationCallback callback = nullptr);

    // Hands an event to the page's listeners of eventId (the front-end
    // library's backend.addEventListener), with object as its payload.
    void emitEventIfBrowserIsVisible(const juce::Identifier& eventId, const juce::var& object);

    // The root under which every request goes to the resource provider.
    static juce::String getResourceProviderRoot();

    // The address a browser opens to show the current page, token included;
    // empty until goToURL.
    juce::String getPageAddress() const;

    void paint(juce::Graphics& g) override;

private:
    std::shared_ptr<BrowserBridge> bridge;
    juce::String pageAddress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WebBrowserComponent)
};
} // namespace ferrulo::browser

// The system's code names the component as on a platform whose framework
// brings it.
#if !JUCE_WEB_BROWSER
namespace juce
{
using WebBrowserComponent = ::ferrulo::browser::WebBrowserComponent;
}
#endif
