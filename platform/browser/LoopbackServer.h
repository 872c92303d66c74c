#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ferrulo::browser
{
// A response body and its type, as the bridge hands it to the server.
struct ServedResource
{
    std::string body;
    std::string mimeType;
};

// HTTP and WebSocket server on 127.0.0.1 (a port the system picks), run on a
// thread of its own. Every allowed GET goes to `serve`; one page socket at a
// time carries text frames both ways. Both handlers are called on the
// server's thread.
class LoopbackServer
{
public:
    struct Handlers
    {
        std::function<std::optional<ServedResource>(const std::string& path)> serve;
        std::function<void(std::string text)> onPageText;
    };

    // Frames held for a page that has not connected yet, at most this many
    // bytes; the oldest go first when a page never comes.
    static constexpr std::size_t pendingLimitBytes = 64u << 20;

    // Frames queued for a connected page that does not take them, at most
    // this many bytes beside the frame being written and the largest frame
    // waiting (so one large frame never counts against the bound, as a
    // browser takes any script it is handed): a page that falls further
    // behind (or a client that never reads) has its socket closed with
    // backlogCloseCode, dropping the queue, and the page's bridge loads the
    // page afresh, as on a reload.
    static constexpr std::size_t pageBacklogLimitBytes = 64u << 20;
    static constexpr std::uint16_t backlogCloseCode = 4000;
    // How long the close may wait for the frame being written and the
    // page's answer before the connection is cut: long enough for a page
    // that was busy to take the rest and the close, which makes it load
    // afresh (nothing more is queued meanwhile); a page cut off keeps what
    // it shows until it is reloaded.
    static constexpr int backlogCloseSeconds = 60;

    // One page at a time holds the socket. A second page's socket waits
    // this long for the first to go (as the page being reloaded does); when
    // it has not, the second is accepted and closed at once with
    // anotherPageCloseCode, which makes that page's bridge say that the
    // editor is open in another window and send nothing from then on.
    static constexpr int anotherPageWaitMilliseconds = 3000;
    static constexpr std::uint16_t anotherPageCloseCode = 4001;

    // When the browser component ends (the editor's instance has gone), the
    // page's socket and those waiting for it are closed with
    // editorClosedCode, which makes the page's bridge say that the editor
    // has closed and send nothing from then on. The close waits this long
    // at most for the frame being written and the page's answer.
    static constexpr std::uint16_t editorClosedCode = 4002;
    static constexpr int editorClosedWaitMilliseconds = 1000;

    // Largest message the page may send.
    static constexpr std::size_t pageMessageLimitBytes = 64u << 20;

    LoopbackServer(std::string token, Handlers handlers);
    ~LoopbackServer();

    // The port listened on; 0 when none could be opened.
    unsigned short port() const;

    // Sends a text frame to the page, in call order, from any thread.
    void sendToPage(std::string frame);

    // Closes the page sockets with editorClosedCode and takes no more
    // connections; returns once they are closed, or after
    // editorClosedWaitMilliseconds. Called once, before the server is
    // destroyed, from any thread but the server's.
    void closePages();

    struct State;

private:
    std::shared_ptr<State> state;
};
} // namespace ferrulo::browser
