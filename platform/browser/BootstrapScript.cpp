#include "BootstrapScript.h"

#include "LoopbackServer.h"

#include <algorithm>
#include <cctype>

namespace ferrulo::browser
{
namespace
{
// The page side of the bridge; makeBootstrapScript fills in the blanks.
constexpr const char* bootstrapTemplate = R"JS((function () {
  "use strict";
  var socket = null;
  var outbox = [];
  var inbox = [];
  var documentReady = document.readyState !== "loading";
  var silenced = false;

  function send(envelope) {
    if (silenced) return;
    var text = JSON.stringify(envelope);
    if (socket !== null && socket.readyState === 1) socket.send(text);
    else outbox.push(text);
  }

  function outcome(id, code) {
    var value, json;
    try {
      value = (0, eval)(code);
    } catch (e) {
      return { result: id, errorType: "javascriptException", error: String(e && e.message ? e.message : e) };
    }
    try {
      json = JSON.stringify(value === undefined ? null : value);
    } catch (e) {
      json = undefined;
    }
    if (json === undefined) return { result: id, errorType: "unsupportedReturnType", error: "unsupported return type" };
    return { result: id, json: json };
  }

  function run(frame) {
    var cut = frame.indexOf("\n");
    var id = Number(frame.slice(0, cut));
    var result = outcome(id, frame.slice(cut + 1));
    if (id > 0) send(result);
    else if (result.error !== undefined) console.error("[bridge] script failed:", result.error);
  }

  if (!documentReady) {
    document.addEventListener("DOMContentLoaded", function () {
      documentReady = true;
      while (inbox.length > 0) run(inbox.shift());
    });
  }

  %JUCE%

  // The bridge serves one page at a time: a page opened beside the one that
  // holds it (a reload's new page is let in once the old one has gone) is
  // closed with %ELSEWHERE%. That page says so over everything it shows and
  // sends nothing, then or later. A socket closed with %CLOSED% belongs to
  // an editor that has closed (its plug-in instance has ended): the page
  // says that, the same way. A socket closed after opening with %BEHIND%
  // has fallen too far behind what the native side sent, which dropped the
  // rest: the page loads afresh, but not again within a minute of doing so,
  // so that it never reloads in a loop. Any other close means the native
  // side has gone without a word.
  var url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + %SOCKET%;
  var behindKey = "__bridgeLoadedAfreshAt";
  function loadAfresh() {
    var now = Date.now(), last = 0;
    try {
      last = Number(sessionStorage.getItem(behindKey)) || 0;
    } catch (e) {}
    if (now - last >= 0 && now - last < 60000) {
      console.error("[bridge] the page fell behind again within a minute of loading afresh; reload it to go on");
      return;
    }
    try {
      sessionStorage.setItem(behindKey, String(now));
    } catch (e) {}
    location.reload();
  }
  function showNotice(id, title, detail) {
    var note = document.createElement("div");
    note.id = id;
    note.setAttribute("role", "alert");
    note.style.cssText =
      "position:fixed;inset:0;z-index:2147483647;display:flex;flex-direction:column;gap:10px;" +
      "align-items:center;justify-content:center;background:#1b1d21;color:#e8e8e8;font:16px system-ui,sans-serif;";
    note.appendChild(document.createElement("div")).textContent = title;
    if (detail) {
      var more = note.appendChild(document.createElement("div"));
      more.textContent = detail;
      more.style.cssText = "font-size:13px;color:#9a9a9a;";
    }
    document.body.appendChild(note);
  }
  function standAside(id, title, detail) {
    silenced = true;
    outbox.length = 0;
    inbox.length = 0;
    var show = function () {
      showNotice(id, title, detail);
    };
    if (documentReady) show();
    else document.addEventListener("DOMContentLoaded", show);
  }
  function connect() {
    var opened = false;
    socket = new WebSocket(url);
    socket.onopen = function () {
      opened = true;
      while (outbox.length > 0) socket.send(outbox.shift());
    };
    socket.onmessage = function (event) {
      if (silenced) return;
      if (documentReady) run(String(event.data));
      else inbox.push(String(event.data));
    };
    socket.onclose = function (event) {
      if (event.code === %ELSEWHERE%) standAside("bridge-elsewhere", "The editor is open in another window");
      else if (event.code === %CLOSED%)
        standAside(
          "bridge-closed",
          "The editor has closed",
          "When the program opens the editor again, it prints a new address to open."
        );
      else if (opened && event.code === %BEHIND%) loadAfresh();
    };
  }
  connect();
})();)JS";

constexpr const char* juceTemplate = R"JS(window.__JUCE__ = {
    postMessage: function (message) { send({ message: String(message) }); },
    initialisationData: {
      __juce__platform: [],
      __juce__functions: %FUNCTIONS%,
      __juce__registeredGlobalEventIds: %EVENTS%,
      __juce__sliders: [],
      __juce__toggles: [],
      __juce__comboBoxes: []
    }
  };)JS";

// JSON text that is also safe inside an HTML script element.
juce::String scriptJson(const juce::var& value)
{
    return juce::JSON::toString(value, true).replace("</", "<\\/");
}

juce::var toArray(const juce::StringArray& strings)
{
    juce::Array<juce::var> array;
    for (const auto& s : strings)
        array.add(s);
    return array;
}

std::size_t headInsertPosition(const std::string& html)
{
    std::string lower(html.size(), '\0');
    std::transform(html.begin(), html.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* tag : {"<head", "<html"})
    {
        auto at = lower.find(tag);
        if (at == std::string::npos)
            continue;
        auto close = lower.find('>', at);
        if (close != std::string::npos)
            return close + 1;
    }
    return 0;
}
} // namespace

juce::String makeBootstrapScript(const BootstrapFacts& facts)
{
    juce::String juce;
    if (facts.nativeIntegration)
        juce = juce::String(juceTemplate)
                   .replace("%FUNCTIONS%", scriptJson(toArray(facts.functionNames)))
                   .replace("%EVENTS%", scriptJson(toArray(facts.eventIds)));
    return juce::String(bootstrapTemplate)
        .replace("%SOCKET%", scriptJson(facts.socketPath))
        .replace("%BEHIND%", juce::String(LoopbackServer::backlogCloseCode))
        .replace("%ELSEWHERE%", juce::String(LoopbackServer::anotherPageCloseCode))
        .replace("%CLOSED%", juce::String(LoopbackServer::editorClosedCode))
        .replace("%JUCE%", juce);
}

std::string insertBootstrap(const std::string& html, const juce::String& script)
{
    const auto element = "<script>" + script.toStdString() + "</script>";
    auto result = html;
    result.insert(headInsertPosition(html), element);
    return result;
}

std::string makeScriptFrame(int resultId, const juce::String& script)
{
    return std::to_string(resultId) + "\n" + script.toStdString();
}
} // namespace ferrulo::browser
