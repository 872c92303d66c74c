#pragma once

// Finding the value a typed text stands for: the numbers typed texts and a
// parameter's display texts read as, and the search of the display for the
// value it shows a number at. The display is given as a function, so that
// the search runs the same over REAPER's texts and over any other.
//
// A display's texts are read in one unit across its range: a prefix k, M, m
// or µ (also u) directly before "Hz" or "s" scales the number to hertz or
// seconds ("1.21 kHz" is 1210), the Unicode minus is a minus, and a comma
// followed by exactly three digits groups thousands ("12,000 Hz"), unless a
// text of the same display has a comma followed by one, two or more than
// three digits: then that display writes its decimals with a comma.

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace typed_value
{
// A typed number: leading blanks, a sign, digits with a fraction and an
// exponent, or inf and nan in any case, whatever the locale; the rest is
// ignored. The decimal point is the point, or the comma in a text without a
// point ("0,5" is a half, "1,000" still 1); commas that group three digits
// each before a point group thousands ("1,000.5"). Nothing when the text
// does not begin with a number. A number beyond the double range reads as
// infinity, as "inf" does.
std::optional<double> readTypedNumber(const juce::String& text);

// A number as typed values and display texts are compared: a negative zero
// ("-0.0 dB", a gain a hair below 0) just below zero, so that a typed 0 is
// not taken for it.
double comparable(double number);

// A display: its text at a normalised value; nothing where it gives none.
using DisplayText = std::function<std::optional<juce::String>(double)>;

// How a display writes its numbers, as its texts at both ends and at 31 even
// steps between tell, and the number each of its texts reads as.
class Display
{
public:
    static constexpr int steps = 32;

    explicit Display(DisplayText text);

    // The number the display's text at c reads as, as comparable() gives it
    // and in hertz or seconds where the display shows those; nothing when
    // it gives no text or the text holds no number (or not-a-number).
    std::optional<double> number(double c) const;

    // The number a text of this display reads as, as number() gives it.
    std::optional<double> numberIn(const juce::String& text) const;

    // The numbers at the samples, nothing where one holds none.
    const std::array<std::optional<double>, steps + 1>& samples() const { return sampled; }

    bool givesTexts() const { return givesText; }
    bool decimalComma() const { return comma; }
    // Groups thousands with a comma ("1,050 Hz"), and writes no decimal comma.
    bool groupsThousands() const { return thousands; }
    // "Hz" or "s" for a display in hertz or seconds, else empty.
    const juce::String& baseUnit() const { return base; }
    // The scale of the unit its lowest text shows (1e-3 for "0.10 ms").
    double bareScale() const { return lowScale; }
    // Reads a left and right side: it shows L or R itself, or runs from -x
    // at its low end to +x at its top.
    bool readsSides() const { return sides; }
    // The words its texts write after their numbers, in lower case.
    const juce::StringArray& suffixes() const { return words; }

private:
    DisplayText text;
    bool givesText = false;
    bool comma = false;
    bool thousands = false;
    bool sides = false;
    juce::String base;
    double lowScale = 1.0;
    juce::StringArray words;
    std::array<std::optional<double>, steps + 1> sampled{};
};

// The numbers a display that gave just these texts reads them as (its range
// probed at both ends); nothing for a text that holds no number.
std::vector<std::optional<double>> readDisplayTexts(const juce::StringArray& texts);

// Where a typed text goes: a macro's value (0 to 1, "%" a hundredth), a
// knob (a trailing "%" leaves the number as the display's own, read as a bare
// number is) or a knob on a track's or send's pan (which reads L and R).
enum class Field
{
    macro,
    knob,
    pan
};

// The number a text typed into a field reads as, in the display's unit
// (hertz or seconds where it shows those; a number without a unit, or with a
// knob's "%", in the unit it shows at its low end); nothing when the text
// holds no number, or when letters after it are neither a unit or prefix
// the display uses nor one of its own suffixes. "L" or "R", before or after the number, turns it
// left (negative) or right (positive), and "C" alone is the centre, on a
// pan and on a display that reads sides. Letters compare without case, but
// for the prefixes M and m. Without a display that gives texts, the letters
// after a knob's number are ignored. Commas are read as readTypedNumber
// reads them, and on a display that groups thousands a comma followed by
// exactly three digits groups them too ("12,000 Hz"; "1,5k" is still 1.5k).
// The reading takes time in proportion to the text's length: it looks at
// each character a few times at most and copies it into the words and
// numbers it makes a few times at most, and says how many in `cost` when
// given.
struct ReadingCost
{
    std::size_t looked = 0; // characters read
    std::size_t copied = 0; // characters copied into words and numbers
};
std::optional<double> readTyped(const juce::String& text, const Display* display, Field field,
                                ReadingCost* cost = nullptr);

// The value whose display text reads as the number nearest v (of two equally
// near, the lower number), when the display reads as a number at both ends
// and at 31 even steps between, and those numbers rise (or fall) from one
// end to the other; nothing otherwise. Of the values that show that number,
// the one halfway between the lowest and the highest; a number beyond the
// display's ends gives that end. The value is a float, as the parameter
// holds it, so that the parameter shows what was found: the search runs
// over the floats from 0 to 1, whose bit patterns are in the order of their
// values.
std::optional<double> valueDisplaying(const Display& display, double v);
} // namespace typed_value
