/*
 * Checks the operator reference built from the registered operator types. Every declaration must
 * carry the text the reference prints, and field doc strings split on '|' into meaning, units and
 * allowed values. One entry prints its header, its inputs and a table row for each field with its
 * default. A misspelt class name gets the nearest real one as a suggestion, and docs/operators.md
 * must match what operatorReference() produces now.
 */
#include "authoring/OperatorReference.h"

#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick {
namespace {

// The reference is only as good as the declarations it prints.
TEST(OperatorReference, EveryFieldSaysWhatItMeansAndEveryClassWhatItReads) {
    for (const OperatorType& type : operatorTypes()) {
        EXPECT_TRUE(type.inputsDeclared) << type.name << " does not declare its inputs";
        for (const InputSlot& slot : type.inputs) {
            EXPECT_FALSE(slot.meaning.empty()) << type.name;
            // A count of zero fails; only MANY_INPUTS or a positive count passes.
            EXPECT_TRUE(slot.count == MANY_INPUTS || slot.count > 0) << type.name;
        }
        for (const PayloadField& field : type.payload) {
            EXPECT_FALSE(splitFieldDoc(field.doc).meaning.empty()) << type.name << "." << field.name;
            // At most two bars, so a doc has at most three parts: meaning, units and allowed
            // values.
            EXPECT_LE(std::count(field.doc.begin(), field.doc.end(), '|'), 2) << type.name << "." << field.name;
        }
    }
}

TEST(OperatorReference, SplitsADocIntoMeaningUnitsAndAllowedValues) {
    FieldDoc full = splitFieldDoc("Blur radius.|pixels|0 to 1024");
    EXPECT_EQ(full.meaning, "Blur radius.");
    EXPECT_EQ(full.units, "pixels");
    EXPECT_EQ(full.allowed, "0 to 1024");
    // Two bars with nothing between them give empty units, while the third part still becomes the
    // allowed values.
    FieldDoc noUnits = splitFieldDoc("Kernel shape.||0 box, 1 triangle");
    EXPECT_EQ(noUnits.units, "");
    EXPECT_EQ(noUnits.allowed, "0 box, 1 triangle");
    // With no bar the whole string is the meaning and the other parts stay empty.
    FieldDoc meaningOnly = splitFieldDoc("Fill colour.");
    EXPECT_EQ(meaningOnly.meaning, "Fill colour.");
    EXPECT_EQ(meaningOnly.units, "");
}

// Defaults come from a new instance, so values set in a constructor count.
TEST(OperatorReference, AnEntryListsIdFamilyInputsAndEveryFieldWithItsDefault) {
    std::optional<std::string> rect = operatorEntry("Rect");
    ASSERT_TRUE(rect);
    EXPECT_NE(rect->find("### Rect\n\nId 37, family bitmap.\n"), std::string::npos) << *rect;
    EXPECT_NE(rect->find("- 1 bitmap: Optional picture the rectangle is laid over.\n"), std::string::npos) << *rect;
    // Table columns run name, type, default, meaning, units, allowed; here the units come from the
    // doc and the allowed column is empty.
    EXPECT_NE(rect->find("| `size` | 2 integers | (255, 255) | Width and height. | 1/256 of the bitmap size |  |\n"),
              std::string::npos)
        << *rect;
    EXPECT_NE(rect->find("| `color` | colour | #ffffffff | Fill colour. |  |  |\n"), std::string::npos) << *rect;

    std::optional<std::string> canvas = operatorEntry("Canvas");
    ASSERT_TRUE(canvas);
    EXPECT_NE(canvas->find("Inputs: none.\n"), std::string::npos);
    // A field with no default prints "required" in the default column.
    EXPECT_NE(canvas->find("| `width` | stored integer | required | Width of the bitmap. | pixels | 1 or more |"),
              std::string::npos)
        << *canvas;

    std::optional<std::string> glow = operatorEntry("fxPS2Blur");
    ASSERT_TRUE(glow);
    EXPECT_NE(glow->find("| `glowFactor` | number | 1 |"), std::string::npos) << *glow;
    EXPECT_NE(glow->find("| `sampleResolution` | integer | 512 |"), std::string::npos) << *glow;

    std::optional<std::string> merge = operatorEntry("Merge");
    ASSERT_TRUE(merge);
    // A slot declared with MANY_INPUTS prints as "any number of".
    EXPECT_NE(merge->find("- any number of bitmap: "), std::string::npos) << *merge;

    // A name one letter off a real class finds no entry; suggesting the near name is left to
    // nearestClassName.
    EXPECT_FALSE(operatorEntry("Canvass"));
}

TEST(OperatorReference, SuggestsTheNearestClassName) {
    struct Case {
        const char* written;
        const char* expected;  // null: nothing is near enough
    };
    const Case cases[] = {
        {"Canvs", "Canvas"},         {"canvas", "Canvas"},         {"Sinuss", "Sinus"},
        {"layer2d", "Layer2D"},      {"SceneTransfrom", "SceneTransform"}, {"fxps2blur", "fxPS2Blur"},
        {"Xyzzyplugh", nullptr},     {"Q", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> near = nearestClassName(c.written);
        if (c.expected) {
            // value_or turns a missing suggestion into "(none)" in the failure message instead of
            // throwing.
            EXPECT_EQ(near.value_or("(none)"), c.expected) << c.written;
        } else {
            // gtest builds the streamed message only when the expectation fails, so *near is read
            // only when it holds a value.
            EXPECT_FALSE(near) << c.written << " -> " << *near;
        }
    }
}

// docs/operators.md is what `tarnwick types` prints; a class or doc string
// changed without writing it anew fails here.
TEST(OperatorReference, TheCheckedInReferenceIsCurrent) {
    // The path is relative to the working directory, which the failure message prints when the
    // file is not found.
    std::vector<uint8_t> bytes = test::readBinaryFile("../../docs/operators.md");
    ASSERT_FALSE(bytes.empty()) << "docs/operators.md not found from " << std::filesystem::current_path();
    std::string checkedIn(bytes.begin(), bytes.end());
    // EXPECT_TRUE on the comparison keeps the failure output to the hint, where EXPECT_EQ would
    // print both whole documents.
    EXPECT_TRUE(checkedIn == operatorReference())
        << "docs/operators.md is stale: run cmake --build build/default --target operators-doc";
}

}  // namespace
}  // namespace tarnwick
