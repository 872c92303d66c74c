#pragma once

#include <string>

namespace ferrulo::browser
{
// What the bridge knows of one request when it decides whether to serve it.
struct RequestFacts
{
    std::string method;
    std::string target;
    std::string host;
    std::string origin;
    bool hasOrigin = false;
    bool isUpgrade = false;
};

// status 200: serve resourcePath (the target without its token prefix,
// query kept, always beginning with "/"); any other status refuses.
struct RequestVerdict
{
    int status = 403;
    std::string resourcePath;

    bool allowed() const { return status == 200; }
};

// The path, below the token, of the page's socket.
inline constexpr const char* pageSocketPath = "/__bridge__";

// Only requests for our own address (Host 127.0.0.1:port, so a foreign name
// that resolves here is refused), from no other page's origin, carrying the
// token as their first path segment, and only GET or HEAD. The socket
// upgrade must also name our origin.
RequestVerdict checkRequest(const RequestFacts& request, const std::string& token,
                            unsigned short port);
} // namespace ferrulo::browser
