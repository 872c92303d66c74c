/*
 * Gives ids that differ from run to run stable names by counting them per kind, and carries those
 * names from one run of a sequence to another. WorldIds holds ids in order of first appearance and
 * turns them into "@" symbols and back. Tracker gives each id an Identity that outlasts a recount,
 * while Meanings rebuilds the same counts from a Ledger, which can travel as one line of text.
 * translated() joins the two: symbol to Identity through Meanings, then Identity to present number
 * through Tracker. Rows must therefore be noted and taken in step order.
 */
#include "IdTracking.h"

#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <functional>

namespace truth
{
juce::String kindOfId(const juce::String& id)
{
    return id.upToFirstOccurrenceOf("-", false, false);
}

// Walks depth first, a parent before its children. That order decides the numbers symbols carry,
// so changing it renumbers them.
void WorldIds::noteNew(const juce::ValueTree& root)
{
    std::function<void(const juce::ValueTree&)> visit = [&](const juce::ValueTree& tree)
    {
        const auto id = tree[IDs::id].toString();
        if (id.isNotEmpty() && std::find(ids.begin(), ids.end(), id) == ids.end())
        {
            ids.push_back(id);
            lastNamed.ids.push_back(id);
        }
        for (const auto& child : tree)
            visit(child);
    };
    visit(root);
}

// The "-" after the kind lets kindOfId() get the kind back from the joined id.
void WorldIds::noteNew(const juce::String& kind, const std::vector<juce::String>& keys)
{
    for (const auto& key : keys)
        if (const auto id = kind + "-" + key; std::find(ids.begin(), ids.end(), id) == ids.end())
        {
            ids.push_back(id);
            lastNamed.ids.push_back(id);
        }
}

namespace
{
// The kinds of REAPER's things, which "@<n>" leaves out.
bool isReapers(const juce::String& kind)
{
    return kind == "track" || kind == "fx";
}
} // namespace

// The number is how many ids of the same kind stand before this one: with lfo-a, slot-b, lfo-c
// known, lfo-c gives "@lfo1".
juce::String WorldIds::symbol(const juce::String& id) const
{
    const auto kind = kindOfId(id);
    int index = 0;
    for (const auto& known : ids)
    {
        if (known == id)
            return "@" + kind + juce::String(index);
        if (kindOfId(known) == kind)
            ++index;
    }
    return id;
}

juce::String WorldIds::resolve(const juce::String& text) const
{
    if (!text.startsWith("@"))
        return text;
    // The kind ends at the first digit, so "@lfo12" splits into "lfo" and "12". Anything but
    // digits after that leaves the text as it was.
    const auto kind = text.substring(1).initialSectionNotContaining("0123456789");
    const auto number = text.substring(1 + kind.length());
    if (number.isEmpty() || !number.containsOnly("0123456789"))
        return text;
    // "@<n>": the n-th id of any kind, as sequences were first printed.
    auto index = (size_t)number.getIntValue();
    // Counts down over matching ids only. A bare "@<n>" skips tracks and effects, so noting those
    // never shifts it.
    for (const auto& known : ids)
        if (kind.isEmpty() ? !isReapers(kindOfId(known)) : kindOfId(known) == kind)
        {
            if (index == 0)
                return known;
            --index;
        }
    return "missing-" + text.substring(1);
}

juce::var WorldIds::resolve(const juce::var& value) const
{
    if (value.isString())
        return resolve(value.toString());
    if (const auto* array = value.getArray())
    {
        // Builds new containers, since a juce::var shares its array or object with its copies and
        // writing in place would change the caller's value.
        juce::Array<juce::var> out;
        for (const auto& element : *array)
            out.add(resolve(element));
        return out;
    }
    if (auto* o = value.getDynamicObject())
    {
        auto* out = new juce::DynamicObject();
        for (const auto& property : o->getProperties())
            out->setProperty(property.name, resolve(property.value));
        return juce::var(out);
    }
    return value;
}

Named Tracker::note(const Naming& naming, long step)
{
    Named out{naming.anew, {}};
    // Only the present count starts over. The identities and ordinals stay, so an id named again
    // after a reopen is found under its old Identity.
    if (naming.anew)
        counted.clear();
    for (const auto& id : naming.ids)
    {
        auto known = first.find(id);
        if (known == first.end())
        {
            const auto kind = kindOfId(id);
            // A missing ordinal starts at 0: two new lfo ids at step 3 become lfo:3.0 and lfo:3.1.
            known = first.emplace(id, Identity{kind, step, ordinals[{kind, step}]++}).first;
        }
        out.ids.push_back(known->second);
        counted[known->second.kind].push_back(known->second);
    }
    return out;
}

std::optional<int> Tracker::numberOf(const Identity& identity) const
{
    const auto of = counted.find(identity.kind);
    if (of == counted.end())
        return std::nullopt;
    const auto at = std::find(of->second.begin(), of->second.end(), identity);
    if (at == of->second.end())
        return std::nullopt;
    return (int)(at - of->second.begin());
}

// Clears and appends just as Tracker::note() does, so a position here equals the number the
// recorded world gave.
void Meanings::take(const Named& named)
{
    if (named.anew)
        counted.clear();
    for (const auto& identity : named.ids)
        counted[identity.kind].push_back(identity);
}

// The pointer reaches into the stored vector, so it holds only until the next take().
const Identity* Meanings::of(const juce::String& kind, size_t n) const
{
    const auto at = counted.find(kind);
    return at == counted.end() || n >= at->second.size() ? nullptr : &at->second[n];
}

juce::String ledgerText(const Ledger& ledger)
{
    juce::String text;
    for (size_t i = 0; i < ledger.size(); ++i)
    {
        if (i > 0)
            text << ";";
        if (ledger[i].anew)
            text << "*";
        for (size_t k = 0; k < ledger[i].ids.size(); ++k)
            text << (k > 0 ? "," : "") << ledger[i].ids[k].kind << ":"
                 << juce::String((juce::int64)ledger[i].ids[k].step) << "."
                 << juce::String(ledger[i].ids[k].ordinal);
    }
    // The "L" tells a ledger of one empty row ("L") from an empty ledger (""). Two rows may read
    // "L*lfo:-1.0,slot:-1.0;lfo:2.0".
    return ledger.empty() ? juce::String() : "L" + text;
}

Ledger ledgerOf(const juce::String& text)
{
    Ledger ledger;
    if (!text.startsWith("L"))
        return ledger;
    const auto parts = [](const juce::String& whole, juce::juce_wchar at)
    {
        std::vector<juce::String> out;
        int from = 0;
        // Runs one past the end to emit the last piece, and keeps empty pieces, since a step that
        // named nothing still needs its row.
        for (int i = 0; i <= whole.length(); ++i)
            if (i == whole.length() || whole[i] == at)
            {
                out.push_back(whole.substring(from, i));
                from = i + 1;
            }
        return out;
    };
    for (auto step : parts(text.substring(1), ';'))
    {
        Named named;
        named.anew = step.startsWithChar('*');
        if (named.anew)
            step = step.substring(1);
        // Splitting an empty text yields one empty piece, which would otherwise become a bogus
        // identity.
        if (step.isNotEmpty())
            for (const auto& id : parts(step, ','))
            {
                const auto at = id.fromLastOccurrenceOf(":", false, false);
                named.ids.push_back(
                    {id.upToLastOccurrenceOf(":", false, false),
                     (long)at.upToFirstOccurrenceOf(".", false, false).getLargeIntValue(),
                     at.fromFirstOccurrenceOf(".", false, false).getIntValue()});
            }
        ledger.push_back(std::move(named));
    }
    return ledger;
}

juce::var translated(const juce::var& value, const Meanings& meant, const Tracker& now)
{
    if (value.isString())
    {
        const auto text = value.toString();
        const auto kind = text.substring(1).initialSectionNotContaining("0123456789");
        const auto number = text.substring(1 + kind.length());
        // A bare "@<n>" has no kind to look up, so it passes through unchanged.
        if (!text.startsWith("@") || kind.isEmpty() || number.isEmpty() ||
            !number.containsOnly("0123456789"))
            return value;
        const auto n = number.getIntValue();
        const auto* identity = meant.of(kind, (size_t)n);
        if (identity == nullptr)
            return value; // nothing the sequence named: a text of its own
        const auto counted = now.numberOf(*identity);
        // If "@lfo2" meant an id that now stands second of its kind, it becomes "@lfo1"; if that
        // id is gone, "@lfo1000002". Adding n keeps different lost ids apart.
        return "@" + kind + juce::String(counted ? *counted : goneSymbols + n);
    }
    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;
        for (const auto& element : *array)
            copy.add(translated(element, meant, now));
        return copy;
    }
    if (auto* object = value.getDynamicObject())
    {
        auto* copy = new juce::DynamicObject();
        for (const auto& property : object->getProperties())
            copy->setProperty(property.name, translated(property.value, meant, now));
        return juce::var(copy);
    }
    return value;
}
} // namespace truth
