#include "BrowserBridge.h"

#include "AccessToken.h"
#include "BootstrapScript.h"
#include "LoopbackServer.h"
#include "RequestGuard.h"

#include "foundation/shared/ConsoleMessage.h"
#include "foundation/state/SafeJson.h"

namespace ferrulo::browser
{
namespace
{
constexpr const char* invokeEventId = "__juce__invoke";
constexpr const char* completeEventId = "__juce__complete";

juce::StringArray namesOf(const auto& registrations)
{
    juce::StringArray names;
    for (const auto& [name, handler] : registrations)
        names.addIfNotAlreadyThere(name.toString());
    return names;
}

std::string toStdString(const std::vector<std::byte>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

WebBrowserComponent::EvaluationResult evaluationResultOf(const juce::var& envelope)
{
    using Result = WebBrowserComponent::EvaluationResult;
    if (envelope.hasProperty("json"))
        return Result(safe_json::parseValue(envelope["json"].toString()));
    Result::Error error;
    error.message = envelope["error"].toString();
    const auto type = envelope["errorType"].toString();
    error.type = type == "javascriptException"     ? Result::Error::Type::javascriptException
                 : type == "unsupportedReturnType" ? Result::Error::Type::unsupportedReturnType
                                                   : Result::Error::Type::unknown;
    return Result(error);
}
} // namespace

std::shared_ptr<BrowserBridge> BrowserBridge::start(const Options& options)
{
    std::shared_ptr<BrowserBridge> bridge(new BrowserBridge(options));
    bridge->listen();
    return bridge;
}

BrowserBridge::BrowserBridge(const Options& optionsIn)
    : options(optionsIn), token(makeAccessToken())
{
    BootstrapFacts facts;
    facts.socketPath = juce::String("/") + token + pageSocketPath;
    facts.nativeIntegration = options.getNativeIntegrationsEnabled();
    facts.functionNames = namesOf(options.getNativeFunctions());
    facts.eventIds = namesOf(options.getEventListeners());
    bootstrapElementScript = makeBootstrapScript(facts).toStdString();
}

BrowserBridge::~BrowserBridge()
{
    shutdown();
}

void BrowserBridge::listen()
{
    std::weak_ptr<BrowserBridge> weak = weak_from_this();
    LoopbackServer::Handlers handlers;
    handlers.serve = [this](const std::string& path) { return serve(path); };
    handlers.onPageText = [weak](std::string text)
    {
        juce::MessageManager::callAsync(
            [weak, text = juce::String::fromUTF8(text.data(), (int)text.size())]
            {
                if (auto bridge = weak.lock())
                    bridge->handlePageText(text);
            });
    };
    auto started = std::make_unique<LoopbackServer>(token, std::move(handlers));
    port = started->port();
    std::lock_guard lock(serverLock);
    server = std::move(started);
}

void BrowserBridge::shutdown()
{
    alive = false;
    std::unique_ptr<LoopbackServer> stopping;
    {
        std::lock_guard lock(serverLock);
        stopping = std::move(server);
    }
    // The page is told that its editor has gone before the server stops.
    if (stopping)
        stopping->closePages();
    stopping.reset();
    std::lock_guard lock(evaluationLock);
    pendingEvaluations.clear();
}

juce::String BrowserBridge::getBaseAddress() const
{
    if (port == 0)
        return {};
    return "http://127.0.0.1:" + juce::String(port) + "/" + token + "/";
}

// Server thread: the provider's answer, with the bootstrap in every HTML page.
std::optional<ServedResource> BrowserBridge::serve(const std::string& path) const
{
    const auto& provider = options.getResourceProvider();
    if (!provider)
        return std::nullopt;
    auto resource = provider(juce::String::fromUTF8(path.data(), (int)path.size()));
    if (!resource)
        return std::nullopt;
    ServedResource served{toStdString(resource->data), resource->mimeType.toStdString()};
    if (resource->mimeType.startsWithIgnoreCase("text/html"))
        served.body = insertBootstrap(served.body, bootstrapElementScript);
    return served;
}

void BrowserBridge::evaluate(const juce::String& script, EvaluationCallback callback)
{
    if (!alive)
        return;
    int id = 0;
    if (callback)
    {
        std::lock_guard lock(evaluationLock);
        id = ++lastEvaluationId;
        pendingEvaluations.emplace(id, std::move(callback));
    }
    sendFrame(makeScriptFrame(id, script));
}

void BrowserBridge::emitEvent(const juce::Identifier& eventId, const juce::var& object)
{
    const auto payloadJson = juce::JSON::toString(object, true);
    evaluate("window.__JUCE__.backend.emitByBackend(" + juce::JSON::toString(eventId.toString()) +
                 ", " + juce::JSON::toString(payloadJson) + ");",
             nullptr);
}

void BrowserBridge::sendFrame(std::string frame)
{
    std::lock_guard lock(serverLock);
    if (server)
        server->sendToPage(std::move(frame));
}

void BrowserBridge::handlePageText(const juce::String& text)
{
    if (!alive)
        return;
    // A message the page sends is nested a few levels deep; one nested far
    // deeper is refused before the parser, which recurses once per level,
    // could run out of stack on it.
    const auto envelope = safe_json::parse(text);
    if (envelope.hasProperty("message"))
    {
        const auto message = envelope["message"].toString();
        if (!safe_json::depthIsWithin(message))
            return showConsoleMessage("A page message nested deeper than " +
                                      juce::String(safe_json::maxDepth) +
                                      " levels was refused.");
        handlePageMessage(safe_json::parse(message));
    }
    else if (envelope.hasProperty("result"))
        handleEvaluationResult(envelope);
}

void BrowserBridge::handlePageMessage(const juce::var& message)
{
    const auto eventId = message["eventId"].toString();
    if (eventId.isEmpty())
        return;
    const auto& payload = message["payload"];
    if (eventId == invokeEventId)
        return invokeNativeFunction(payload);
    for (const auto& [id, listener] : options.getEventListeners())
        if (alive && id.toString() == eventId && listener)
            listener(payload);
}

void BrowserBridge::invokeNativeFunction(const juce::var& payload)
{
    const auto name = payload["name"].toString();
    const auto resultId = payload["resultId"];
    juce::Array<juce::var> args;
    if (const auto* params = payload["params"].getArray())
        args = *params;

    for (const auto& [id, function] : options.getNativeFunctions())
    {
        if (id.toString() != name || !function)
            continue;
        std::weak_ptr<BrowserBridge> weak = weak_from_this();
        function(args,
                 [weak, resultId](juce::var result)
                 {
                     auto bridge = weak.lock();
                     if (bridge == nullptr)
                         return;
                     auto* completion = new juce::DynamicObject();
                     completion->setProperty("promiseId", resultId);
                     completion->setProperty("result", result);
                     bridge->emitEvent(completeEventId, juce::var(completion));
                 });
        return;
    }
}

void BrowserBridge::handleEvaluationResult(const juce::var& envelope)
{
    EvaluationCallback callback;
    {
        std::lock_guard lock(evaluationLock);
        auto found = pendingEvaluations.find((int)envelope["result"]);
        if (found == pendingEvaluations.end())
            return;
        callback = std::move(found->second);
        pendingEvaluations.erase(found);
    }
    callback(evaluationResultOf(envelope));
}
} // namespace ferrulo::browser
