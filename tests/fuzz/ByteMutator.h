#pragma once

// Mutations of fuzz inputs from a random seed, so that a failure repeats:
// bit flips, byte changes, cuts, repeats, pieces spliced in from other
// seeds, and (for inputs with one) length fields that lie.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class Mutator
{
public:
    // `putLength`, when given, writes a length field into an input (the
    // state blob's), so that some mutations make it lie.
    explicit Mutator(unsigned seed, std::function<void(Bytes&, std::uint32_t)> lengthWriter = {})
        : random(seed), putLength(std::move(lengthWriter))
    {
    }

    Bytes mutate(Bytes blob, const std::vector<Bytes>& pool)
    {
        const int steps = 1 + below(4);
        for (int i = 0; i < steps; ++i)
            mutateOnce(blob, pool);
        return blob;
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    std::size_t indexIn(const Bytes& b)
    {
        return static_cast<std::size_t>(below(static_cast<int>(b.size())));
    }

    void mutateOnce(Bytes& blob, const std::vector<Bytes>& pool)
    {
        static const std::uint8_t interesting[] = {0,   0xff, 0x80, 0xc3, 0xf4, '<', '>', '/',
                                                   '"', '\'', '&',  '!',  '?',  ';', '=', ' '};
        if (blob.empty())
        {
            blob.push_back(static_cast<std::uint8_t>(below(256)));
            return;
        }
        switch (below(7))
        {
        case 0:
            blob[indexIn(blob)] ^= static_cast<std::uint8_t>(1u << below(8));
            break;
        case 1:
            blob[indexIn(blob)] = interesting[below(static_cast<int>(sizeof(interesting)))];
            break;
        case 2:
            blob.resize(indexIn(blob));
            break;
        case 3: // repeat a piece somewhere else
        {
            const auto from = indexIn(blob);
            const auto length =
                std::min<std::size_t>(blob.size() - from, 1 + static_cast<std::size_t>(below(64)));
            const Bytes piece(blob.begin() + static_cast<long>(from),
                              blob.begin() + static_cast<long>(from + length));
            blob.insert(blob.begin() + static_cast<long>(indexIn(blob)), piece.begin(),
                        piece.end());
            break;
        }
        case 4: // cut a piece out
        {
            const auto from = indexIn(blob);
            const auto length =
                std::min<std::size_t>(blob.size() - from, 1 + static_cast<std::size_t>(below(32)));
            blob.erase(blob.begin() + static_cast<long>(from),
                       blob.begin() + static_cast<long>(from + length));
            break;
        }
        case 5: // a length field that lies
            if (putLength && blob.size() >= 8)
            {
                const std::uint32_t lengths[] = {0,
                                                 1,
                                                 0x7fffffffu,
                                                 0x80000000u,
                                                 0xffffffffu,
                                                 static_cast<std::uint32_t>(blob.size()),
                                                 static_cast<std::uint32_t>(blob.size() - 8),
                                                 static_cast<std::uint32_t>(blob.size() - 10)};
                putLength(blob, lengths[below(8)]);
            }
            break;
        default: // splice in a piece of another seed
        {
            const auto& other =
                pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
            const auto from = indexIn(other);
            const auto length = std::min<std::size_t>(other.size() - from,
                                                      1 + static_cast<std::size_t>(below(256)));
            blob.insert(blob.begin() + static_cast<long>(indexIn(blob)),
                        other.begin() + static_cast<long>(from),
                        other.begin() + static_cast<long>(from + length));
            break;
        }
        }
    }

    std::mt19937 random;
    std::function<void(Bytes&, std::uint32_t)> putLength;
};

// The random seeds a loop runs, one round each: the seed given on its
// command line (`given`, null when none) alone; otherwise the loop's fixed
// seed, then the one FERRULO_FUZZ_SEED names when it is another (the test
// command sets it from the commit being tested, so that each commit tries
// new inputs).
inline std::vector<unsigned> fuzzSeeds(const char* given, unsigned fixed)
{
    const auto number = [](const char* text)
    { return static_cast<unsigned>(std::strtoul(text, nullptr, 10)); };
    std::vector<unsigned> seeds{given != nullptr ? number(given) : fixed};
    if (const char* extra = std::getenv("FERRULO_FUZZ_SEED");
        given == nullptr && extra != nullptr && *extra != 0 && number(extra) != fixed)
        seeds.push_back(number(extra));
    return seeds;
}

// Printed as a round starts, so that a failure in it can be run again:
// "<loop>: seed <seed> (replay: <command> <seed>)".
inline void announceSeed(const char* loop, const std::string& command, unsigned seed)
{
    std::printf("%s: seed %u (replay: %s %u)\n", loop, seed, command.c_str(), seed);
    std::fflush(stdout);
}
