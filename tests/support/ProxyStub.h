#pragma once

// A stand-in for the proxy service on 127.0.0.1: it records every request
// and answers each one as the test's handler says. Connections are served
// one at a time, and the next is accepted only once the client has closed
// the previous one, so that whatever a client does before closing its
// request has happened before the next request is answered.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProxyStub
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::string body;
        std::map<std::string, std::string> headers; // names in lower case
    };

    struct Reply
    {
        int status = 200;
        std::string body = {};
        std::string location = {}; // sent as "Location" when not empty
        bool silent = false;       // never answer; wait for the client to give up
        int delayMs = 0;           // wait this long before answering
    };

    using Handler = std::function<Reply(const Request&)>;

    // Answers every request with status 200 and an empty body.
    ProxyStub() : ProxyStub([](const Request&) { return Reply(); }) {}

    explicit ProxyStub(Handler handlerToUse) : handler(std::move(handlerToUse))
    {
        namespace net = boost::asio;
        acceptor.open(net::ip::tcp::v4());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind({net::ip::make_address("127.0.0.1"), 0});
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        server = std::thread([this] { serve(); });
    }

    ~ProxyStub()
    {
        stopping = true;
        wakeAcceptor();
        server.join();
    }

    ProxyStub(const ProxyStub&) = delete;
    ProxyStub& operator=(const ProxyStub&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return recorded;
    }

    std::vector<Request> requestsTo(const std::string& target) const
    {
        std::vector<Request> matching;
        for (const auto& request : requests())
            if (request.target == target)
                matching.push_back(request);
        return matching;
    }

    // Waits until at least `count` requests have been recorded.
    bool waitForRequests(std::size_t count, int timeoutMs = 10000) const
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                [&] { return recorded.size() >= count; });
    }

private:
    using Socket = boost::asio::ip::tcp::socket;

    void serve()
    {
        while (!stopping)
        {
            Socket socket(context);
            boost::system::error_code error;
            acceptor.accept(socket, error);
            if (error || stopping)
                continue;
            serveConnection(socket);
        }
    }

    void serveConnection(Socket& socket)
    {
        namespace http = boost::beast::http;
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        boost::system::error_code error;
        http::read(socket, buffer, request, error);
        if (error)
            return;

        const Request seen = record(request);
        const Reply reply = handler(seen);
        if (!reply.silent)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            http::response<http::string_body> response{static_cast<http::status>(reply.status), 11};
            response.set(http::field::content_type, "application/json");
            if (!reply.location.empty())
                response.set(http::field::location, reply.location);
            response.body() = reply.body;
            response.prepare_payload();
            http::write(socket, response, error);
            socket.shutdown(Socket::shutdown_send, error);
        }
        waitForClientToClose(socket);
    }

    Request record(const boost::beast::http::request<boost::beast::http::string_body>& request)
    {
        Request seen;
        seen.method = std::string(request.method_string());
        seen.target = std::string(request.target());
        seen.body = request.body();
        for (const auto& field : request)
        {
            std::string name(field.name_string());
            for (auto& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            seen.headers[name] = std::string(field.value());
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            recorded.push_back(seen);
        }
        changed.notify_all();
        return seen;
    }

    static void waitForClientToClose(Socket& socket)
    {
        char sink[256];
        boost::system::error_code error;
        while (!error)
            socket.read_some(boost::asio::buffer(sink), error);
    }

    // Unblocks accept() with a connection of our own.
    void wakeAcceptor()
    {
        Socket waker(context);
        boost::system::error_code error;
        waker.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
    }

    Handler handler;
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor{context};
    unsigned short port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> recorded;
    std::thread server;
};
