/*
 * Builds the modulation table's rows and appends them to the context. The caller reads a source
 * once with rowSourceOf and passes the result to the row of each of its links, or to a single lone
 * row when it has none; free links get a row without a source. Each builder puts the current row
 * number into the row's id and then hands the row to append, which raises the number, so the id
 * must be made first.
 */
#include "handlers/export/ModTableRows.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/DocumentKeys.h"
#include "handlers/export/LfoNodeData.h"

namespace
{
const juce::String noLabel{"---"};

// An entry's "Text". A link made by dragging keeps the placeholder text
// "Control" (or none), so that entry shows its destination's own label
// instead; an entry without a destination shows "---".
juce::String targetLabel(const juce::ValueTree& entry, const juce::String& destinationLabel)
{
    // The comparison ignores case, so "CONTROL" counts as the placeholder too. With a destination
    // labelled "Gain", the text "Cutoff" shows "Cutoff", while "control" or no text shows "Gain".
    const auto text = entry[IDs::Text].toString();
    if (text.isNotEmpty() && text.toLowerCase() != "control")
        return text;
    return destinationLabel.isNotEmpty() ? destinationLabel : noLabel;
}

juce::String destinationLabel(const IndexedModulator* modulator, const IndexedKnob* knob)
{
    // The modulator wins when both are given. With neither, the result is empty, which targetLabel
    // turns into "---".
    return modulator != nullptr ? modulator->label : knob != nullptr ? knob->label : juce::String();
}

// Leaves the key out of the row altogether instead of storing empty text.
void setWhenNotEmpty(juce::DynamicObject& row, const juce::Identifier& key,
                     const juce::String& text)
{
    if (text.isNotEmpty())
        row.setProperty(key, text);
}

juce::String rowId(const juce::String& prefix, int rowNumber)
{
    // The row number, which rises with each appended row, keeps ids apart when the prefix repeats:
    // prefix "a-2" in row 7 gives "a-2-7".
    return prefix + "-" + juce::String(rowNumber);
}

// The keys from "id" to "lfoRate", which link rows and lone source rows share.
juce::DynamicObject::Ptr sourceRow(const RowSource& source, const juce::String& id)
{
    auto row = newJsonObject();
    row->setProperty(doc_key::id, id);
    row->setProperty(doc_key::macro, source.label);
    row->setProperty(doc_key::macroValue, source.value);
    row->setProperty(doc_key::macroId, source.id);
    row->setProperty(doc_key::isLfoMacro, source.isLfo);
    if (source.isLfo)
    {
        // Each row gets its own array, but the point objects in it are shared by all rows of the
        // source, so a later change to one point would show in each of them.
        if (!source.lfoAnchors.isEmpty())
            row->setProperty(doc_key::lfoAnchors, source.lfoAnchors);
        setWhenNotEmpty(*row, doc_key::lfoMode, source.lfoMode);
        setWhenNotEmpty(*row, doc_key::lfoRate, source.lfoRate);
    }
    return row;
}

// The entry's own keys from "param" to "val" (with its destination's label
// and value given).
void entryRange(juce::DynamicObject& row, const juce::ValueTree& entry,
                const juce::String& destination, double value)
{
    // The label given here is only a fallback: targetLabel prefers the entry's own text.
    row.setProperty(doc_key::param, targetLabel(entry, destination));
    row.setProperty(doc_key::paramTag, entry.getType().toString());
    row.setProperty(doc_key::rangeMin, (double)entry[IDs::Min]);
    row.setProperty(doc_key::rangeMax, (double)entry[IDs::Max]);
    row.setProperty(doc_key::inv, (bool)entry[IDs::Direction]);
    row.setProperty(doc_key::val, value);
}

void entrySwitches(juce::DynamicObject& row, const juce::ValueTree& entry)
{
    row.setProperty(doc_key::bypass, (bool)entry[IDs::Bypass]);
    row.setProperty(doc_key::bipolar, (bool)entry[IDs::Bipolar]);
    row.setProperty(doc_key::controlId, entry[IDs::id].toString());
}

void append(ExportContext& context, const juce::DynamicObject::Ptr& row)
{
    // The var holds a reference, so the row lives on in the table after the builder's pointer is
    // gone.
    context.rows.add(row.get());
    ++context.rowNumber;
}
} // namespace

RowSource rowSourceOf(const juce::ValueTree& node, const juce::String& id)
{
    RowSource source;
    source.id = id;
    source.type = node.getType().toString();
    source.label = nodeLabel(node);
    source.theme = node[IDs::theme].toString();
    source.value = node[IDs::Value];
    // Decided by the id and not by the tree type. For other sources the LFO fields stay empty, and
    // sourceRow does not read them.
    source.isLfo = id.startsWithIgnoreCase("lfo");
    const auto props = node.getChildWithName(IDs::Props);
    // A node without a "Props" child gives an invalid tree, on which hasProperty is false, so
    // "Value" stays in force.
    if (source.isLfo && props.hasProperty(IDs::freeRate))
        source.value = props[IDs::freeRate];
    if (source.isLfo && props.isValid())
    {
        source.lfoMode = props[IDs::mode].toString();
        source.lfoRate = props[IDs::rate].toString();
        // Points come in child order, which need not be x order, hence the sort. A point without a
        // tension takes 0.5.
        source.lfoAnchors = anchorList(props, 0.5);
        sortAnchorsByX(source.lfoAnchors);
    }
    return source;
}

void appendLinkRow(ExportContext& context, const RowSource& source, const juce::ValueTree& entry,
                   int entryIndex)
{
    // The destination is found by the entry's tree type alone.
    const auto* modulator = context.modulatorOfType(entry.getType());
    // A knob is looked up only when no modulator matched, so at most one of the two pointers is
    // set. The row therefore carries either "paramId" or the destination macro keys, never both.
    const auto* knob = modulator == nullptr ? context.knobOfType(entry.getType()) : nullptr;
    // The destination's current value, or the middle of 0..1 when the type names neither a
    // modulator nor a knob.
    const double value = modulator != nullptr ? modulator->value
                         : knob != nullptr    ? knob->value
                                              : 0.5;

    auto row =
        sourceRow(source, rowId(source.type + "-" + juce::String(entryIndex), context.rowNumber));
    // Must follow sourceRow, which creates the row, and precede append, after which the row number
    // belongs to the next row.
    entryRange(*row, entry, destinationLabel(modulator, knob), value);
    entrySwitches(*row, entry);
    if (knob != nullptr)
        row->setProperty(doc_key::paramId, knob->id);
    if (modulator != nullptr)
    {
        row->setProperty(doc_key::isDestMacro, true);
        row->setProperty(doc_key::isDestLfo, modulator->isLfo);
        row->setProperty(doc_key::destMacroId, modulator->id);
    }
    setWhenNotEmpty(*row, doc_key::macroTheme, source.theme);
    setWhenNotEmpty(*row, doc_key::controlTheme, entry[IDs::theme].toString());
    // The theme follows the same choice as the value: modulator first, then knob, and no key at
    // all without a destination.
    setWhenNotEmpty(*row, doc_key::paramTheme,
                    modulator != nullptr ? modulator->theme
                    : knob != nullptr    ? knob->theme
                                         : juce::String());
    append(context, row);
}

// Stands in for the link rows of a source that has none, so the link's part is filled with neutral
// values: "---" as the parameter, an empty tag, the full range 0 to 1 and the value 0.5. There is
// no entry, hence no "controlId" or "bipolar" key.
void appendLoneSourceRow(ExportContext& context, const RowSource& source)
{
    auto row = sourceRow(source, rowId(source.type, context.rowNumber));
    row->setProperty(doc_key::param, noLabel);
    row->setProperty(doc_key::paramTag, juce::String());
    row->setProperty(doc_key::rangeMin, 0);
    row->setProperty(doc_key::rangeMax, 1);
    row->setProperty(doc_key::inv, false);
    row->setProperty(doc_key::val, 0.5);
    row->setProperty(doc_key::bypass, false);
    setWhenNotEmpty(*row, doc_key::macroTheme, source.theme);
    append(context, row);
}

void appendFreeLinkRow(ExportContext& context, const juce::ValueTree& entry)
{
    const auto type = entry.getType().toString();
    // Only knobs are looked up for a free link, so one whose type names a modulator shows its own
    // text or "---", with the value 0.5.
    const auto* knob = context.knobOfType(entry.getType());

    auto row = newJsonObject();
    row->setProperty(doc_key::id, rowId("orphan-" + type, context.rowNumber));
    // With no source there is nothing to name: the label is "---", the value 0.5, and "macroId" is
    // left out.
    row->setProperty(doc_key::macro, noLabel);
    row->setProperty(doc_key::macroValue, 0.5);
    row->setProperty(doc_key::isLfoMacro, false);
    entryRange(*row, entry, destinationLabel(nullptr, knob), knob != nullptr ? knob->value : 0.5);
    entrySwitches(*row, entry);
    if (knob != nullptr)
        row->setProperty(doc_key::paramId, knob->id);
    setWhenNotEmpty(*row, doc_key::controlTheme, entry[IDs::theme].toString());
    if (knob != nullptr)
        setWhenNotEmpty(*row, doc_key::paramTheme, knob->theme);
    append(context, row);
}
