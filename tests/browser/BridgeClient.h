#pragma once

// A plain client of the bridge for tests: HTTP requests and a page socket
// with any Host, Origin and target, so refusals can be provoked on purpose.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <juce_core/juce_core.h>

#include "../support/VarObject.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bridge_client
{
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Request
{
    Request(std::string targetIn, std::optional<std::string> hostIn = {},
            std::optional<std::string> originIn = {}, http::verb methodIn = http::verb::get)
        : target(std::move(targetIn)), host(std::move(hostIn)), origin(std::move(originIn)),
          method(methodIn)
    {
    }

    std::string target;
    std::optional<std::string> host;   // default: 127.0.0.1:<port>
    std::optional<std::string> origin; // default: none
    http::verb method = http::verb::get;
};

struct Response
{
    int status = 0;
    std::string body;
    std::string contentType;
};

// The port and the token of a page address "http://127.0.0.1:<port>/<token>/".
inline std::pair<unsigned short, std::string> portAndToken(const juce::String& address)
{
    const auto port =
        (unsigned short)address.fromFirstOccurrenceOf("127.0.0.1:", false, false).getIntValue();
    const auto token = address.fromFirstOccurrenceOf(juce::String(port) + "/", false, false)
                           .upToFirstOccurrenceOf("/", false, false);
    return {port, token.toStdString()};
}

using test_support::object;

// A page event as the page's bridge sends it over the socket.
inline std::string pageMessage(const juce::String& eventId, const juce::var& payload)
{
    auto* message = new juce::DynamicObject();
    message->setProperty("eventId", eventId);
    message->setProperty("payload", payload);
    auto* envelope = new juce::DynamicObject();
    envelope->setProperty("message", juce::JSON::toString(juce::var(message), true));
    return juce::JSON::toString(juce::var(envelope), true).toStdString();
}

// A native-function call as the page's bridge sends it.
inline std::string nativeCall(const juce::String& name, const juce::Array<juce::var>& params,
                              int resultId)
{
    return pageMessage("__juce__invoke",
                       object({{"name", name}, {"params", params}, {"resultId", resultId}}));
}

// "0\nwindow.__JUCE__.backend.emitByBackend("id", "<json>");" -> id and the object.
inline std::pair<juce::String, juce::var> emittedEvent(const std::string& frame)
{
    const auto script = juce::String::fromUTF8(frame.data(), (int)frame.size())
                            .fromFirstOccurrenceOf("\n", false, false);
    const auto args = script.fromFirstOccurrenceOf("emitByBackend(", false, false)
                          .upToLastOccurrenceOf(");", false, false);
    const auto parsed = juce::JSON::parse("[" + args + "]");
    return {parsed[0].toString(), juce::JSON::parse(parsed[1].toString())};
}

inline std::string ownHost(unsigned short port)
{
    return "127.0.0.1:" + std::to_string(port);
}

inline std::string ownOrigin(unsigned short port)
{
    return "http://" + ownHost(port);
}

inline Response get(unsigned short port, const Request& request)
{
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    http::request<http::empty_body> req(request.method, request.target, 11);
    req.set(http::field::host, request.host.value_or(ownHost(port)));
    if (request.origin)
        req.set(http::field::origin, *request.origin);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64u << 20);
    if (request.method == http::verb::head)
        parser.skip(true);
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    return {static_cast<int>(res.result_int()), res.body(),
            std::string(res[http::field::content_type])};
}

// The status answering a socket upgrade request (101 when it is accepted).
inline int upgradeStatus(unsigned short port, const Request& request)
{
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    http::request<http::empty_body> req(http::verb::get, request.target, 11);
    req.set(http::field::host, request.host.value_or(ownHost(port)));
    if (request.origin)
        req.set(http::field::origin, *request.origin);
    req.set(http::field::connection, "Upgrade");
    req.set(http::field::upgrade, "websocket");
    req.set(http::field::sec_websocket_version, "13");
    req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    http::read_header(stream, buffer, parser);
    return static_cast<int>(parser.get().result_int());
}

// A page socket, open unless the upgrade was refused.
struct Socket
{
    asio::io_context io;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;

    bool open() const { return ws != nullptr; }

    void sendText(const std::string& text)
    {
        ws->text(true);
        ws->write(asio::buffer(text));
    }

    // The next text frame, or nothing when none came within the timeout; a
    // read that timed out goes on and may deliver its frame to a later call.
    std::optional<std::string> readText(std::chrono::milliseconds timeout)
    {
        if (!reading && !failed)
        {
            reading = true;
            ws->async_read(buffer,
                           [this](beast::error_code error, std::size_t)
                           {
                               reading = false;
                               failed = static_cast<bool>(error);
                               if (!failed)
                                   received = beast::buffers_to_string(buffer.data());
                               buffer.consume(buffer.size());
                           });
        }
        io.restart();
        io.run_for(timeout);
        auto text = std::move(received);
        received.reset();
        return text;
    }

    // The code the socket was closed with, once it is (frames before the
    // close are dropped); nothing while it stays open for the timeout.
    std::optional<int> closeCode(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!failed && std::chrono::steady_clock::now() < end)
            readText(std::chrono::milliseconds(20));
        if (!failed)
            return std::nullopt;
        return static_cast<int>(ws->reason().code);
    }

    beast::flat_buffer buffer;
    bool reading = false, failed = false;
    std::optional<std::string> received;
};

inline std::unique_ptr<Socket> connect(unsigned short port, const Request& request)
{
    auto socket = std::make_unique<Socket>();
    auto ws = std::make_unique<websocket::stream<beast::tcp_stream>>(socket->io);
    beast::get_lowest_layer(*ws).connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    ws->set_option(websocket::stream_base::decorator(
        [&](websocket::request_type& req)
        {
            if (request.origin)
                req.set(http::field::origin, *request.origin);
        }));
    beast::error_code error;
    ws->handshake(request.host.value_or(ownHost(port)), request.target, error);
    if (!error)
        socket->ws = std::move(ws);
    return socket;
}
} // namespace bridge_client
