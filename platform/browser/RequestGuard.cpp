#include "RequestGuard.h"

#include "AccessToken.h"

namespace ferrulo::browser
{
namespace
{
std::string ownHost(unsigned short port)
{
    return "127.0.0.1:" + std::to_string(port);
}

bool originAllowed(const RequestFacts& request, unsigned short port)
{
    if (!request.hasOrigin)
        return !request.isUpgrade;
    return request.origin == "http://" + ownHost(port);
}

// The target's first segment is the token; what follows is the path the
// resource provider sees. Empty when the token is missing or wrong.
bool splitToken(const std::string& target, const std::string& token, std::string& rest)
{
    if (target.empty() || target[0] != '/')
        return false;
    const auto end = target.find_first_of("/?", 1);
    const auto segment = target.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    if (!tokensMatch(segment, token))
        return false;
    rest = end == std::string::npos ? std::string() : target.substr(end);
    if (rest.empty() || rest[0] == '?')
        rest = "/" + rest;
    return true;
}
} // namespace

RequestVerdict checkRequest(const RequestFacts& request, const std::string& token,
                            unsigned short port)
{
    RequestVerdict verdict;
    if (request.host != ownHost(port) || !originAllowed(request, port))
        return verdict;
    std::string rest;
    if (!splitToken(request.target, token, rest))
        return verdict;
    if (request.method != "GET" && (request.isUpgrade || request.method != "HEAD"))
    {
        verdict.status = 405;
        return verdict;
    }
    if (request.isUpgrade && rest != pageSocketPath)
    {
        verdict.status = 404;
        return verdict;
    }
    verdict.status = 200;
    verdict.resourcePath = rest;
    return verdict;
}
} // namespace ferrulo::browser
