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
    outboxBytes += frame.size();
    outbox.push_back(std::move(frame));
    if (outboxBytes > LoopbackServer::pageBacklogLimitBytes)
        return fallBehind();
    if (!writing)
        writeNext();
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
                       self->outboxBytes -= self->outbox.front().size();
                       self->outbox.pop_front();
                       if (self->closing)
                           self->close();
                       else if (!self->outbox.empty())
                           self->writeNext();
                   });
}

// The page has fallen too far behind: what it has not been sent is dropped,
// and once the frame being written is out the socket closes with the code
// that makes the page's bridge load the page afresh. A page that takes
// nothing more within the deadline has its connection cut.
void PageSocket::fallBehind()
{
    closing = true;
    const auto keep = writing ? std::size_t{1} : std::size_t{0};
    outbox.erase(outbox.begin() + static_cast<std::ptrdiff_t>(keep), outbox.end());
    outboxBytes = keep != 0 ? outbox.front().size() : 0;
    closeDeadline.expires_after(std::chrono::seconds(LoopbackServer::backlogCloseSeconds));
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
    ws.async_close(websocket::close_reason(
                       static_cast<websocket::close_code>(LoopbackServer::backlogCloseCode),
                       "the page fell behind"),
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
    state.pageSocketClosed(this);
}
} // namespace ferrulo::browser
