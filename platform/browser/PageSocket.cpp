#include "LoopbackSessions.h"

#include <chrono>

namespace ferrulo::browser
{
PageSocket::PageSocket(tcp::socket socket, LoopbackServer::State& stateIn)
    : ws(std::move(socket)), closeDeadline(ws.get_executor()), state(stateIn)
{
}

void PageSocket::accept(http::request<http::string_body> request)
{
    // The bridge pings a quiet page; one that stops answering for a minute
    // (its browser gone without closing) frees the socket for the next page.
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = std::chrono::seconds(60);
    timeouts.keep_alive_pings = true;
    ws.set_option(timeouts);
    ws.read_message_max(LoopbackServer::pageMessageLimitBytes);
    ws.async_accept(request,
                    [self = shared_from_this()](beast::error_code error)
                    {
                        if (error)
                            return self->finish();
                        self->state.pageSocketOpened(self);
                        self->read();
                        // Opened while the pages were being closed for good.
                        if (self->state.closedForGood)
                            self->closeWith(
                                LoopbackServer::editorClosedCode, editorClosedReason,
                                std::chrono::milliseconds(
                                    LoopbackServer::editorClosedWaitMilliseconds));
                    });
}

void PageSocket::read()
{
    ws.async_read(buffer,
                  [self = shared_from_this()](beast::error_code error, std::size_t)
                  {
                      if (error)
                          return self->finish();
                      if (self->ws.got_text() && self->state.handlers.onPageText)
                          self->state.handlers.onPageText(
                              beast::buffers_to_string(self->buffer.data()));
                      self->buffer.consume(self->buffer.size());
                      self->read();
                  });
}

void PageSocket::send(std::string frame)
{
    if (finished || closing)
        return;
    outbox.push_back(std::move(frame));
    if (!writing)
        return writeNext();
    waitingBytes += outbox.back().size();
    waitingSizes.insert(outbox.back().size());
    // One frame, however large, is the page's to take, as a browser takes any
    // script it is handed; what else waits beside it is bounded.
    if (waitingBytes - *waitingSizes.rbegin() > LoopbackServer::pageBacklogLimitBytes)
        fallBehind();
}

void PageSocket::writeNext()
{
    writing = true;
    ws.text(true);
    ws.async_write(asio::buffer(outbox.front()),
                   [self = shared_from_this()](beast::error_code error, std::size_t)
                   {
                       self->writing = false;
                       if (error || self->finished)
                           return self->finish();
                       self->outbox.pop_front();
                       if (!self->closing && !self->outbox.empty())
                       {
                           const auto next = self->outbox.front().size();
                           self->waitingBytes -= next;
                           self->waitingSizes.erase(self->waitingSizes.find(next));
                       }
                       if (self->closing)
                           self->close();
                       else if (!self->outbox.empty())
                           self->writeNext();
                   });
}

// The page has fallen too far behind (more than the bound waits for it
// beside the frame being written and the largest waiting frame, so a page
// that takes nothing falls behind while one large reply never makes it):
// what it has not been sent is dropped,
// and once the frame being written is out the socket closes with the code
// that makes the page's bridge load the page afresh. A page that takes
// nothing more within the deadline has its connection cut.
void PageSocket::fallBehind()
{
    closeWith(LoopbackServer::backlogCloseCode, "the page fell behind",
              std::chrono::seconds(LoopbackServer::backlogCloseSeconds));
}

void PageSocket::closeWith(std::uint16_t code, const char* reason,
                           std::chrono::milliseconds deadline, std::shared_ptr<void> hold)
{
    if (closing || finished)
        return;
    closing = true;
    closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    closeHold = std::move(hold);
    const auto keep = writing ? std::size_t{1} : std::size_t{0};
    outbox.erase(outbox.begin() + static_cast<std::ptrdiff_t>(keep), outbox.end());
    waitingBytes = 0;
    waitingSizes.clear();
    closeDeadline.expires_after(deadline);
    closeDeadline.async_wait(
        [self = shared_from_this()](beast::error_code error)
        {
            if (error || self->finished)
                return;
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws).socket().close(ignored);
            self->finish();
        });
    if (!writing)
        close();
}

void PageSocket::close()
{
    ws.async_close(closeReason,
                   [self = shared_from_this()](beast::error_code)
                   {
                       self->closeDeadline.cancel();
                       self->finish();
                   });
}

void PageSocket::finish()
{
    if (finished)
        return;
    finished = true;
    closeHold.reset();
    state.pageSocketClosed(this);
}
} // namespace ferrulo::browser
