#include "LoopbackSessions.h"

#include <boost/asio/post.hpp>

#include <future>
#include <utility>

namespace ferrulo::browser
{
LoopbackServer::State::State(std::string tokenIn, Handlers handlersIn)
    : acceptor(io), token(std::move(tokenIn)), handlers(std::move(handlersIn))
{
    // A port that cannot be opened leaves the server without one (port 0):
    // the page is then not served, and nothing is thrown at the caller.
    const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    beast::error_code error;
    acceptor.open(loopback.protocol(), error);
    if (!error)
        acceptor.bind(loopback, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (!error)
        port = acceptor.local_endpoint(error).port();
    if (error)
    {
        acceptor.close(error);
        port = 0;
    }
}

void LoopbackServer::State::accept()
{
    if (!acceptor.is_open())
        return;
    acceptor.async_accept(
        [this](beast::error_code error, tcp::socket socket)
        {
            if (error == asio::error::operation_aborted || !acceptor.is_open())
                return;
            if (!error)
                std::make_shared<HttpSession>(std::move(socket), *this)->run();
            accept();
        });
}

void LoopbackServer::State::pageSocketOpened(const std::shared_ptr<PageSocket>& socket)
{
    pageSocket = socket;
    for (auto& frame : pending)
        pageSocket->send(std::move(frame));
    pending.clear();
    pendingBytes = 0;
}

void LoopbackServer::State::pageSocketClosed(const PageSocket* socket)
{
    if (pageSocket.get() == socket)
        pageSocket.reset();
    pageSocketTaken = false;
    // The page that waited longest takes the socket.
    if (!waitingPages.empty())
    {
        auto next = std::move(waitingPages.front());
        waitingPages.pop_front();
        next->takeOver();
    }
}

void LoopbackServer::State::closePages(const std::shared_ptr<void>& whenClosed)
{
    closedForGood = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    for (auto& waiting : waitingPages)
        waiting->turnAway(editorClosedCode, editorClosedReason, whenClosed);
    waitingPages.clear();
    if (pageSocket)
        pageSocket->closeWith(editorClosedCode, editorClosedReason,
                              std::chrono::milliseconds(editorClosedWaitMilliseconds),
                              whenClosed);
}

void LoopbackServer::State::deliver(std::string frame)
{
    if (pageSocket)
    {
        pageSocket->send(std::move(frame));
        return;
    }
    pendingBytes += frame.size();
    pending.push_back(std::move(frame));
    while (pendingBytes > pendingLimitBytes && pending.size() > 1)
    {
        pendingBytes -= pending.front().size();
        pending.pop_front();
    }
}

LoopbackServer::LoopbackServer(std::string token, Handlers handlers)
    : state(std::make_shared<State>(std::move(token), std::move(handlers)))
{
    state->accept();
    state->thread = std::thread([s = state.get()] { s->io.run(); });
}

LoopbackServer::~LoopbackServer()
{
    // Nothing runs on the server's thread after this; sockets close with
    // the io context.
    state->io.stop();
    if (state->thread.joinable())
        state->thread.join();
}

unsigned short LoopbackServer::port() const
{
    return state->port;
}

// Asio's post defaults an enable_if parameter of its own to 0, which GCC
// reports at this call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
void LoopbackServer::sendToPage(std::string frame)
{
    asio::post(state->io, [s = state.get(), frame = std::move(frame)]() mutable
               { s->deliver(std::move(frame)); });
}

void LoopbackServer::closePages()
{
    if (state->port == 0)
        return; // nothing was served, and the server's thread has ended
    // Fulfils its promise once the last close holding it has ended.
    struct Watch
    {
        std::promise<void> closed;
        ~Watch() { closed.set_value(); }
    };
    auto watch = std::make_shared<Watch>();
    auto closed = watch->closed.get_future();
    asio::post(state->io, [s = state.get(), watch = std::move(watch)]() mutable
               { s->closePages(std::exchange(watch, nullptr)); });
    closed.wait_for(std::chrono::milliseconds(editorClosedWaitMilliseconds));
}
#pragma GCC diagnostic pop
} // namespace ferrulo::browser
