/*
 * Runs xmlShapeIsSafe over short documents with a nesting limit of two and compares each verdict
 * with the expected one. One test walks a table of depth, quoting, comment, instruction,
 * declaration and malformed-tag cases; the other cuts one buffer at two lengths. Refusal is
 * expected for too many levels and also for markup that breaks off or has broken attributes. The
 * rows share no state, so their order does not matter.
 */
#include "foundation/state/XmlShapeCheck.h"

#include <gtest/gtest.h>

#include <string>

TEST(XmlShapeCheck, CountsOnlyElementsThatOpenAndRefusesDeclarations)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool safe;
    };
    // Levels are counted, not elements: three siblings inside one parent still reach only level
    // two, while a, b and c nested reach three and are refused.
    const Case cases[] = {
        {"two levels", "<?xml version=\"1.0\"?><a><b/></a>", true},
        {"three levels", "<a><b><c/></b></a>", false},
        {"siblings do not add up", "<a><b></b><b></b><b/></a>", true},
        {"closing tags give the level back", "<a><b></b></a><a><b/></a>", true},
        {"self-closing with attributes", "<a><b x=\"1\" y='2'/><b/></a>", true},
        {"quoted > and /> inside attributes", "<a x=\"/>\" y='>'><b z=\"/\"/></a>", true},
        {"quoted /> does not close", "<a><b x=\"/>\"><c/></b></a>", false},
        {"comment hides tags", "<a><!-- <b><c><d> <!DOCTYPE x> --><b/></a>", true},
        {"CDATA hides tags", "<a><![CDATA[<b><c><d><!DOCTYPE x>]]><b/></a>", true},
        {"processing instructions before the element", "<?xml version=\"1.0\"?><?pi <b><c> ?><a/>",
         true},
        {"processing instruction inside the element", "<a><?pi?>text</a>", false},
        {"processing instruction after a nested element", "<a><b/><?pi?></a>", false},
        {"document type", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a/>", false},
        {"declaration inside the element", "<a><!ENTITY e \"x\"></a>", false},
        {"stray closing tags do not lower the count below zero", "</x></x></x><a><b><c/></b></a>",
         false},
        {"unterminated tag", "<a><b x=\"", false},
        {"unterminated comment", "<a><!-- <b><c><d>", false},
        {"unterminated closing tag", "<a></a", false},
        {"spaces around = and before />", "<a x = '1'\t\n/>", true},
        {"names in any script", "<\xc3\xa9 \xc3\xa9=\"1\"/>", true},
        // The parser ends a tag at a broken attribute and reads on from
        // there: what follows would nest deeper, or reach a processing
        // instruction it never gets past.
        {"a quote where = belongs", "<a x\"><b><c><d>", false},
        {"a quote where = belongs, then an instruction", "<a><b x\"><c><?pi x?>text</a>", false},
        {"an attribute without a value", "<a x><b/></a>", false},
        {"an unquoted value", "<a x=1><b/></a>", false},
        {"attributes run together", "<a x='1'y='2'/>", false},
        {"a stray character in a tag", "<a x='1' ?/>", false},
        {"no name", "< a/>", false},
        {"plain text", "no markup", true},
    };
    // The limit of 2 applies to every row, so a new row has to be written against it. The label is
    // printed on failure, as the row has no other name.
    for (const auto& c : cases)
        EXPECT_EQ(xmlShapeIsSafe(c.text.data(), c.text.size(), 2), c.safe) << c.what;
}

TEST(XmlShapeCheck, ReadsOnlyTheGivenBytes)
{
    const std::string text = "<a><b><c></c></b></a>";
    // Six bytes reach level two and stop with both elements open, which is accepted. Nine bytes
    // take in the third opening tag and are refused.
    EXPECT_TRUE(xmlShapeIsSafe(text.data(), 6, 2)); // "<a><b>"
    EXPECT_FALSE(xmlShapeIsSafe(text.data(), 9, 2));
}
