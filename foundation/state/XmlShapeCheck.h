#pragma once

#include <cstddef>

// A cheap look at raw XML text before it goes to the framework's parser,
// which recurses once per element level, expands entities declared in a
// document type declaration (recursively, without limit), and never gets
// past a processing instruction inside an element that text follows.
//
// True when the text declares no document type (no "<!" other than comments
// and CDATA sections), has processing instructions (such as the XML
// declaration) only before the first element, every opening tag is a name
// with name="value" attributes, nothing is left unterminated, and no element
// stands deeper than `maxDepth` levels (the document element is level 1).
// Comments, CDATA sections and quoted attribute values are skipped. The
// parser reads on past a broken tag in a way of its own, so a broken tag is
// refused here rather than guessed at. Reads bytes [text, text + size).
bool xmlShapeIsSafe(const char* text, std::size_t size, int maxDepth);
