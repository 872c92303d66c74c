/*
 * Finds the envelope of a carrier's value slider and edits envelopes through their state chunk
 * text. Switching the bypass goes through the text replacement, which reads the whole chunk,
 * changes a copy and hands that back to REAPER. A chunk that fills its buffer or lacks its closing
 * line stops the edit before the write.
 */
#include "modulation/carriers/CarrierEnvelope.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"
#include "modulation/carriers/CarrierSliders.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t firstChunkBuffer = 32768;
constexpr size_t largestChunkBuffer = size_t{64} << 20;
constexpr int nameBuffer = 256;

// Calls REAPER through a pointer it does not test: carrierValueEnvelope has checked it by then.
bool isMidiEnvelope(TrackEnvelope* envelope)
{
    char name[nameBuffer] = {};
    ReaperApi::GetSetEnvelopeInfo_String(envelope, "ENVELOPENAME", name, false);
    return textFromReaperBuffer(name, nameBuffer).containsIgnoreCase("MIDI");
}

// The chunk's last line closes its block.
bool endsClosed(std::string_view chunk)
{
    const auto last = chunk.find_last_not_of(" \t\r\n");
    return last != std::string_view::npos && chunk[last] == '>';
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty `from` matches at every position, so the loop would never end.
    if (from.empty())
        return text;
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TrackEnvelope* carrierValueEnvelope(const CarrierList& carriers, const juce::String& nodeId,
                                    bool create)
{
    const auto* carrier = findCarrier(carriers, nodeId);
    if (carrier == nullptr ||
        !ReaperApi::bound(ReaperApi::GetFXEnvelope, ReaperApi::GetSetEnvelopeInfo_String))
        return nullptr;
    const auto at = carrier->resolve();
    if (!at.found)
        return nullptr;
    auto* envelope = ReaperApi::GetFXEnvelope(at.track, at.fxIndex, CarrierParam::value, create);
    if (envelope == nullptr || isMidiEnvelope(envelope))
        return nullptr;
    return envelope;
}

// The view points into `buffer` and holds only until the caller changes or frees it. A buffer kept
// between calls starts at the size it grew to, which saves the smaller tries.
std::optional<std::string_view> readWholeEnvelopeChunk(TrackEnvelope* envelope,
                                                       std::vector<char>& buffer)
{
    if (envelope == nullptr || !ReaperApi::GetEnvelopeStateChunk)
        return std::nullopt;
    for (size_t size = std::max(buffer.size(), firstChunkBuffer); size <= largestChunkBuffer;
         size *= 2)
    {
        // REAPER writes the text and its terminating zero; the ends are set
        // so that a buffer it left alone reads as empty.
        buffer.resize(size);
        buffer.front() = 0;
        buffer.back() = 0;
        const bool read = ReaperApi::GetEnvelopeStateChunk(envelope, buffer.data(),
                                                           static_cast<int>(size), false);
        // With 32768 bytes, a text of 32766 characters is accepted and one of 32767 is read again
        // at 65536.
        const size_t length = strnlen(buffer.data(), size);
        // A chunk that fills the buffer may have been cut, whether REAPER
        // says so (false) or not: it is read again into a larger one. A
        // failure that leaves room in the buffer has another cause.
        if (length + 1 >= size)
            continue;
        if (!read)
            return std::nullopt;
        const std::string_view chunk(buffer.data(), length);
        if (!endsClosed(chunk))
            return std::nullopt;
        return chunk;
    }
    // Reached when even the 64 MiB try was filled, or when the caller's buffer was already larger
    // than that.
    return std::nullopt;
}

std::optional<std::string> readWholeEnvelopeChunk(TrackEnvelope* envelope)
{
    std::vector<char> buffer;
    if (const auto chunk = readWholeEnvelopeChunk(envelope, buffer))
        return std::string(*chunk);
    return std::nullopt;
}

// True means that REAPER took the text, not that `from` occurred: without a match the chunk goes
// back unchanged.
bool replaceInEnvelopeChunk(TrackEnvelope* envelope, const std::string& from, const std::string& to)
{
    if (!ReaperApi::SetEnvelopeStateChunk)
        return false;
    const auto chunk = readWholeEnvelopeChunk(envelope);
    if (!chunk)
        return false;
    const auto edited = replacedAll(*chunk, from, to);
    return ReaperApi::SetEnvelopeStateChunk(envelope, edited.c_str(), false);
}

bool setEnvelopeBypassed(TrackEnvelope* envelope, bool bypassed)
{
    return replaceInEnvelopeChunk(envelope, bypassed ? "ACT 1" : "ACT 0",
                                  bypassed ? "ACT 0" : "ACT 1");
}
