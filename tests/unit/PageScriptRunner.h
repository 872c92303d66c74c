#pragma once

// Runs native-to-page scripts in a real JavaScript engine (node) against a
// stub `window` that records every function call and every assigned global.

#include <juce_core/juce_core.h>

#include <utility>

namespace page_script
{
// Stub window: any property read that was not assigned is a function that
// records its call; assignments are kept. The page's own decoders (atob,
// TextDecoder) are there as in a browser. Each script runs on its own, so a
// script that fails is reported without hiding the others.
inline const char* runnerSource = R"JS(
const fs = require('fs');
const vm = require('vm');
const calls = [];
// What the page's JSON.parse makes of a text: { value } or { error }.
const parseJson = (text) => { try { return { value: JSON.parse(text) }; } catch (e) { return { error: String(e) }; } };
const globals = {};
const window = new Proxy(globals, {
  get(target, key) {
    if (key in target) return target[key];
    return (...args) => calls.push({
      fn: String(key),
      args: args.map(a => typeof a === 'string'
        ? { text: a, utf8: Buffer.from(a, 'utf8').toString('hex'), json: parseJson(a) } : a),
    });
  },
  set(target, key, value) { target[key] = value; return true; },
});
const errors = [];
for (const file of process.argv.slice(2)) {
  try { vm.runInNewContext(fs.readFileSync(file, 'utf8'), { window, atob, TextDecoder, CustomEvent: class { constructor(n, o) { this.type = n; this.detail = o && o.detail; } } }); }
  catch (e) { errors.push(String(e)); }
}
process.stdout.write(JSON.stringify({ calls, globals, errors }));
)JS";

inline juce::File findNode()
{
    for (const auto& dir : juce::StringArray::fromTokens(
             juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", ""))
    {
        const auto candidate = juce::File::createFileWithoutCheckingPath(dir).getChildFile("node");
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

// Result of running scripts: { calls: [{fn, args}], globals: {...}, errors: [...] },
// where a text argument appears as {text, utf8 (hex of its UTF-8 bytes),
// json: {value} or {error}, as the page's JSON.parse reads the text}.
// A void result means node could not be run.
inline juce::var run(const juce::StringArray& scripts)
{
    const auto node = findNode();
    if (node == juce::File())
        return {};

    // A folder of its own for every run: test processes run side by side, and
    // a shared name let one process read or delete another's scripts.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("ferrulo-page-script-" + juce::Uuid().toString());
    if (!folder.createDirectory())
        return {};

    const auto runner = folder.getChildFile("runner.js");
    runner.replaceWithText(runnerSource, false, false, nullptr);

    juce::StringArray command{node.getFullPathName(), runner.getFullPathName()};
    for (int i = 0; i < scripts.size(); ++i)
    {
        const auto file = folder.getChildFile("script" + juce::String(i) + ".js");
        file.replaceWithText(scripts[i], false, false, nullptr);
        command.add(file.getFullPathName());
    }

    juce::ChildProcess process;
    juce::var result;
    if (process.start(command, juce::ChildProcess::wantStdOut))
    {
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish(30000);
        result = juce::JSON::parse(output);
    }
    folder.deleteRecursively();
    return result;
}

// Runs a data reply (a window event whose detail is the Base64 text of UTF-8
// JSON) and reads its detail as the page does: Base64, then UTF-8 (strict),
// then JSON.parse. Returns {type, value}; a void result when node could not
// be run, or an object {errors, calls} saying what the page saw instead.
inline juce::var runBase64Reply(const juce::String& script)
{
    const auto result =
        run({"window.dispatchEvent = (e) => { window.reply = { type: e.type, "
             "value: JSON.parse(new TextDecoder('utf-8', { fatal: true })"
             ".decode(Uint8Array.from(atob(e.detail), c => c.charCodeAt(0)))) }; };",
             script});
    if (!result.isObject())
        return {};
    if (result["errors"].size() != 0 || !result["globals"].hasProperty("reply"))
        return result;
    return result["globals"]["reply"];
}

inline juce::String utf8Hex(const juce::String& text)
{
    return juce::String::toHexString(text.toRawUTF8(), (int)text.getNumBytesAsUTF8(), 0);
}
} // namespace page_script
