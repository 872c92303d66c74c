#pragma once

// Where carrier scripts live and the names REAPER loads them by.
//
// Every project gets its own folder below <resource>/Effects/Quorvel, named
// after the project file and a short hash of the project's full path, so two
// projects called alike in different places never share scripts. A carrier
// file is "<node id>.jsfx" in that folder and REAPER loads it as
// "JS:Quorvel/<folder>/<node id>.jsfx".
//
// The REAPER-derived inputs (resource folder, project path) are parameters
// here; the caller fetches them from REAPER.

#include <juce_core/juce_core.h>

#include <string_view>

// File name of the project path without its extension, cut at the last '/'
// or '\' and at the last dot. Each byte of the path counts as one character
// (code 0 to 255). "Untitled" when that is empty (a project never saved).
juce::String carrierProjectName(std::string_view projectPath);

// 1 to 8 lower-case hex digits: value = value * 101 + byte over the path's
// bytes (unsigned, wrapping at 64 bits), printed without leading zeros and
// cut to its last 8 digits.
juce::String carrierPathHash(std::string_view projectPath);

// Project name + "_" + path hash.
juce::String carrierFolderName(std::string_view projectPath);

// <resourcePath>/Effects/Quorvel/<carrierFolderName>. Creates nothing on disk.
// An invalid File when the resource path is not an absolute path.
juce::File jsfxProjectFolderFor(const juce::String& resourcePath, std::string_view projectPath);

// A node id may name a carrier file only when it is a plain file-name stem:
// non-empty, ASCII letters, digits, '-' and '_' only. Ids arrive from patch
// files, so anything that could climb out of the folder, name another file
// or break the FX name is refused.
bool isSafeCarrierId(const juce::String& nodeId);

// <folder>/<nodeId>.jsfx, or an invalid File when the folder is invalid or
// the id is not safe.
juce::File carrierScriptFile(const juce::File& folder, const juce::String& nodeId);

// "JS:Quorvel/" + folder's own name + "/" + nodeId + ".jsfx", or an empty
// text when the folder is invalid or the id is not safe (REAPER then adds
// nothing).
juce::String carrierFxName(const juce::File& folder, const juce::String& nodeId);

// The node id of the carrier REAPER identifies by `ident` (an effect's
// "fx_ident": its JSFX file, as "Quorvel/<folder>/<nodeId>.jsfx" or a path
// ending so, with '/' or '\\'); empty for any other effect.
juce::String carrierNodeIdOfIdent(const juce::String& ident);
