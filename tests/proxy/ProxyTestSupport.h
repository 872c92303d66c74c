#pragma once

#include "extension/proxy/ProxyClient.h"
#include "support/ProxyStub.h"

#include <cstdlib>

// A port on 127.0.0.1 that takes no connection: its listen queue is full, so
// the kernel drops every further connection attempt unanswered, as for a host
// that cannot be reached.
class UnreachablePort
{
public:
    UnreachablePort()
    {
        namespace net = boost::asio;
        acceptor.open(net::ip::tcp::v4());
        acceptor.bind({net::ip::make_address("127.0.0.1"), 0});
        acceptor.listen(0);
        boost::system::error_code error;
        filler.connect(acceptor.local_endpoint(), error);
    }

    std::string baseUrl() const
    {
        return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
    }

private:
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor{context};
    boost::asio::ip::tcp::socket filler{context};
};

// Points the proxy client at an address for the life of the object.
class ScopedProxyAddress
{
public:
    explicit ScopedProxyAddress(const std::string& address)
    {
        ::setenv(proxy::addressVariable, address.c_str(), 1);
    }
    ~ScopedProxyAddress() { ::unsetenv(proxy::addressVariable); }
    ScopedProxyAddress(const ScopedProxyAddress&) = delete;
    ScopedProxyAddress& operator=(const ScopedProxyAddress&) = delete;
};
