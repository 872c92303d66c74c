#pragma once

// The server's internals, shared by its session files.

#include "LoopbackServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <set>
#include <thread>

namespace ferrulo::browser
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class HttpSession;
class PageSocket;

// The reason sent with LoopbackServer::editorClosedCode.
inline constexpr const char* editorClosedReason = "the editor has closed";

// Everything below is touched only on the server's thread.
struct LoopbackServer::State
{
    State(std::string tokenIn, Handlers handlersIn);

    void accept();
    void pageSocketOpened(const std::shared_ptr<PageSocket>& socket);
    void pageSocketClosed(const PageSocket* socket);
    void deliver(std::string frame);
    // Closes every page socket for good; each close holds `whenClosed`
    // until it has ended.
    void closePages(const std::shared_ptr<void>& whenClosed);

    asio::io_context io;
    tcp::acceptor acceptor;
    std::string token;
    Handlers handlers;
    unsigned short port = 0;

    bool pageSocketTaken = false;
    // Set once the pages are closed for good: a socket that opens after
    // that is closed at once.
    bool closedForGood = false;
    std::shared_ptr<PageSocket> pageSocket;
    // Sockets of further pages waiting for the page socket, oldest first.
    std::deque<std::shared_ptr<HttpSession>> waitingPages;
    std::deque<std::string> pending;
    std::size_t pendingBytes = 0;

    std::thread thread;
};

// One HTTP connection: requests in turn, until the socket upgrade or close.
class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
    HttpSession(tcp::socket socket, LoopbackServer::State& state);
    void run();
    // A waiting page's socket becomes the page socket.
    void takeOver();
    // Accepts the waiting socket and closes it at once with `code`, which
    // tells the page why; nothing it sends is read. The close holds `hold`
    // until it has ended.
    void turnAway(std::uint16_t code, const char* reason, std::shared_ptr<void> hold = {});

private:
    void read();
    void handle(http::request<http::string_body> request);
    void refuse(http::status status, unsigned version);
    void serve(const http::request<http::string_body>& request, const std::string& path);
    void upgrade(http::request<http::string_body> request);
    void becomePageSocket(http::request<http::string_body> request);
    template <class Response> void write(std::shared_ptr<Response> response);

    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    LoopbackServer::State& state;
    // While the socket waits for the page socket: its upgrade request and
    // how long it waits.
    http::request<http::string_body> waitingRequest;
    std::optional<asio::steady_timer> waitDeadline;
};

// The page's socket: reads the page's messages and writes queued frames.
class PageSocket : public std::enable_shared_from_this<PageSocket>
{
public:
    PageSocket(tcp::socket socket, LoopbackServer::State& state);
    void accept(http::request<http::string_body> request);
    void send(std::string frame);
    // Drops what waits to be written and closes with `code` once the frame
    // being written is out; a page that has not answered by `deadline` has
    // its connection cut. The close holds `hold` until it has ended.
    void closeWith(std::uint16_t code, const char* reason, std::chrono::milliseconds deadline,
                   std::shared_ptr<void> hold = {});

private:
    void read();
    void writeNext();
    void fallBehind();
    void close();
    void finish();

    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    // The frame being written first, then those waiting behind it, whose
    // bytes and sizes are counted here.
    std::deque<std::string> outbox;
    std::size_t waitingBytes = 0;
    std::multiset<std::size_t> waitingSizes;
    // Cuts the connection when a close takes too long.
    asio::steady_timer closeDeadline;
    websocket::close_reason closeReason;
    std::shared_ptr<void> closeHold;
    LoopbackServer::State& state;
    bool writing = false;
    bool closing = false;
    bool finished = false;
};
} // namespace ferrulo::browser
