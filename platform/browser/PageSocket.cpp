#include "LoopbackSessions.h"

#include <chrono>

namespace ferrulo::browser
{
PageSocket::PageSocket(tcp::socket socket, LoopbackServer::State& stateIn)
    : ws(std::move(socket)), state(stateIn)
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
    if (finished)
        return;
    outbox.push_back(std::move(frame));
    if (outbox.size() == 1)
        writeNext();
}

void PageSocket::writeNext()
{
    ws.text(true);
    ws.async_write(asio::buffer(outbox.front()),
                   [self = shared_from_this()](beast::error_code error, std::size_t)
                   {
                       if (error || self->finished)
                           return self->finish();
                       self->outbox.pop_front();
                       if (!self->outbox.empty())
                           self->writeNext();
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
