#include "LoopbackSessions.h"

#include "RequestGuard.h"

#include <algorithm>
#include <chrono>

namespace ferrulo::browser
{
namespace
{
constexpr auto requestTimeout = std::chrono::seconds(30);
constexpr std::uint32_t headerLimitBytes = 16 * 1024;
constexpr std::uint64_t bodyLimitBytes = 64 * 1024;

RequestFacts factsOf(const http::request<http::string_body>& request)
{
    RequestFacts facts;
    facts.method = std::string(request.method_string());
    facts.target = std::string(request.target());
    facts.host = std::string(request[http::field::host]);
    const auto origin = request.find(http::field::origin);
    facts.hasOrigin = origin != request.end();
    if (facts.hasOrigin)
        facts.origin = std::string(origin->value());
    facts.isUpgrade = websocket::is_upgrade(request);
    return facts;
}
} // namespace

HttpSession::HttpSession(tcp::socket socket, LoopbackServer::State& stateIn)
    : stream(std::move(socket)), state(stateIn)
{
}

void HttpSession::run()
{
    read();
}

void HttpSession::read()
{
    parser.emplace();
    parser->header_limit(headerLimitBytes);
    parser->body_limit(bodyLimitBytes);
    stream.expires_after(requestTimeout);
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, std::size_t)
                     {
                         if (error)
                         {
                             self->stream.socket().close(error);
                             return;
                         }
                         self->handle(self->parser->release());
                     });
}

void HttpSession::handle(http::request<http::string_body> request)
{
    const auto verdict = checkRequest(factsOf(request), state.token, state.port);
    if (!verdict.allowed())
        return refuse(static_cast<http::status>(verdict.status), request.version());
    if (websocket::is_upgrade(request))
        return upgrade(std::move(request));
    serve(request, verdict.resourcePath);
}

void HttpSession::refuse(http::status status, unsigned version)
{
    auto response = std::make_shared<http::response<http::string_body>>(status, version);
    response->set(http::field::content_type, "text/plain");
    response->body() = std::string(http::obsolete_reason(status)) + "\n";
    response->keep_alive(false);
    response->prepare_payload();
    write(response);
}

void HttpSession::serve(const http::request<http::string_body>& request, const std::string& path)
{
    auto resource = state.handlers.serve ? state.handlers.serve(path) : std::nullopt;
    if (!resource)
        return refuse(http::status::not_found, request.version());

    auto response =
        std::make_shared<http::response<http::string_body>>(http::status::ok, request.version());
    if (!resource->mimeType.empty())
        response->set(http::field::content_type, resource->mimeType);
    response->set(http::field::cache_control, "no-store");
    response->set("X-Content-Type-Options", "nosniff");
    response->keep_alive(request.keep_alive());
    response->body() = std::move(resource->body);
    response->prepare_payload();
    if (request.method() == http::verb::head)
        response->body().clear();
    write(response);
}

// Beast's async_write defaults an enable_if parameter of its own to 0,
// which GCC reports at this call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
template <class Response> void HttpSession::write(std::shared_ptr<Response> response)
{
    http::async_write(stream, *response,
                      [self = shared_from_this(), response](beast::error_code error, std::size_t)
                      {
                          if (error || !response->keep_alive())
                          {
                              self->stream.socket().shutdown(tcp::socket::shutdown_send, error);
                              return;
                          }
                          self->read();
                      });
}
#pragma GCC diagnostic pop

// One page at a time: while a page holds the socket, a second waits for it
// to go (a reload's new page connects while the old one is still closing);
// one that waits in vain is turned away with a close of its own.
void HttpSession::upgrade(http::request<http::string_body> request)
{
    stream.expires_never();
    if (state.closedForGood)
    {
        waitingRequest = std::move(request);
        return turnAway(LoopbackServer::editorClosedCode, editorClosedReason);
    }
    if (!state.pageSocketTaken)
        return becomePageSocket(std::move(request));
    waitingRequest = std::move(request);
    waitDeadline.emplace(stream.get_executor());
    waitDeadline->expires_after(
        std::chrono::milliseconds(LoopbackServer::anotherPageWaitMilliseconds));
    state.waitingPages.push_back(shared_from_this());
    waitDeadline->async_wait(
        [self = shared_from_this()](beast::error_code error)
        {
            // Cancelled, or due while the page socket was handed over.
            auto& waiting = self->state.waitingPages;
            const auto at = std::find(waiting.begin(), waiting.end(), self);
            if (error || at == waiting.end())
                return;
            waiting.erase(at);
            self->turnAway(LoopbackServer::anotherPageCloseCode,
                           "the editor is open in another window");
        });
}

void HttpSession::takeOver()
{
    waitDeadline->cancel();
    becomePageSocket(std::move(waitingRequest));
}

void HttpSession::becomePageSocket(http::request<http::string_body> request)
{
    state.pageSocketTaken = true;
    std::make_shared<PageSocket>(stream.release_socket(), state)->accept(std::move(request));
}

void HttpSession::turnAway(std::uint16_t code, const char* reason, std::shared_ptr<void> hold)
{
    if (waitDeadline)
        waitDeadline->cancel();
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(stream.release_socket());
    ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws->async_accept(
        waitingRequest,
        [ws, code, reason, hold = std::move(hold)](beast::error_code error)
        {
            if (error)
                return;
            ws->async_close(
                websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                [ws, hold](beast::error_code) {});
        });
}
} // namespace ferrulo::browser
