#pragma once

#include "browser/WebBrowserComponent.h"

#include <cstddef>
#include <optional>
#include <vector>

// The browser's resource provider: every request under the resource root is
// answered from the embedded resources, never from disk or network. A path
// that names no embedded resource, the root "/" included, gets the page.
// Reads constant data only, so any thread may call it.
std::optional<juce::WebBrowserComponent::Resource> getResource(const juce::String& path);

// The MIME type for a file extension (compared in lower case), or "" when
// the extension is not one the page uses.
juce::String getMimeForExtension(const juce::String& extension);

// The whole content of a stream, from its start.
std::vector<std::byte> streamToVector(juce::InputStream& stream);
