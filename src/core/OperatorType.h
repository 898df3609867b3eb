// The per-class declaration of an operator type (id, class name, parameter
// schema) and the type lists from which the factory and the text format read.
#pragma once

/*
How to add an operator, step by step, with Rect (bitmap/Generators.h) as the
example.

1. Declare the class with one field list, in stream order: a line
   PARAM(name, Kind, doc, default...) per parameter, a line
   RAW(name, Kind, doc) per stored datum the operator reads itself. The doc
   string says what the field means to a show author, then, after `|`, its
   units and, after a second `|`, the values it allows, when they say
   something: "Blur radius.|pixels|0 to 1024" or "Fill colour.". Parameter kinds: Int, Float,
   Color, Vector2Int, Vector3Int, Vector2Float, Vector3Float, Vector4Float;
   the default is the value's components or a constant of its type, and
   without one the parameter keeps its own (zero, opaque black). Raw kinds:
   RawInt32, RawString, RawPng, RawMesh, OwnFloat.

       class Rect final : public BitmapOperator {
       public:
       #define TARNWICK_FIELDS(PARAM, RAW)                               \
           PARAM(position, Vector2Int, "Top-left corner.|pixels")        \
           PARAM(size, Vector2Int, "Width and height.|pixels", 255, 255) \
           PARAM(color, Color, "Fill colour.", WHITE)
           TARNWICK_OPERATOR(37, Rect, TARNWICK_FIELDS)
       #undef TARNWICK_FIELDS

           explicit Rect(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

       private:
           void compute() override;
       };

   This declares the members `position`, `size` and `color` with their
   defaults, lists them in `parameters` in that order and registers Rect with
   them; Operator::load reads their records. 37 is Rect's id in the operator
   type table, which tests/project/OperatorFactoryTest.cpp holds as data
   (step 6); a new class takes an id the table does not use yet. The list is undefined again at once, so the next
   class can name its own the same way. A constructor may still give a
   parameter a value known only at run time in its member initialiser list.
2. List the inputs it reads, in order, by family, after TARNWICK_OPERATOR:
   TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to blur."}) (see
   below; the family is the base class's FAMILY). The compiler warns about
   inputs outside the list, and the operator reference prints it.
3. Write the private compute: recompute the whole output from the inputs and
   parameters, read through their accessors (executedInput, getValue). It is
   all the class writes of the evaluation: Operator::execute calls it only
   when the operator is dirty or evaluation is forced, and marks the
   operator clean before it, so the result stays cached until something it
   reads changes. When it lacks what it needs to compute, it calls
   keepDirty() and returns. An operator that must work on every execute
   (drawing into GL state) overrides needsExecution to answer true (see
   PostEffect).
4. With RAW fields, override load: read the raw data into members of your
   own and call load on the parameters, both in the order of the list (see
   Canvas, Text).
5. Add the class to its family's type list (bitmap/BitmapTypes.h:
   BitmapOperatorTypes). The factory, the compiler and the dumper of the text
   format read the types from there; the text format takes the parameter
   names from the field list, and the fuzz build writes them and the class
   name into the source fuzzer's dictionary.
6. Add its row (id, class name, family) to the operator type table in
   tests/project/OperatorFactoryTest.cpp; the factory test checks the
   registered types against it, and the schema against the parameters an
   instance holds, by kind and name.
7. Test its behaviour next to its family's (tests/bitmap/GeneratorsTest.cpp).
   The authoring tests Defaults (omitted parameters keep the class
   defaults) and RoundTrip (every kind of value dumps and compiles back to
   the same bytes) pick it up without a line of their own.
8. Use it in the built-in show (shows/tarnwick/): TarnwickShowTest fails
   while a creatable type is missing from the show.
9. docs/text-format.md: parameters need no entry (the compiler names them
   from the field list in its errors); a class with stored data gets its
   example row in the "Stored data" table, as Canvas and Text have.
10. Write the operator reference anew:
    cmake --build build/default --target operators-doc (the test
    OperatorReference.TheCheckedInReferenceIsCurrent fails until
    docs/operators.md matches `tarnwick types`).
*/

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace tarnwick {

// What an operator's payload holds, field by field. The parameter kinds take
// the parameter classes' own type ids, so a schema can be checked against
// the parameters an operator constructs; raw fields are read by the
// operator's own load.
enum class FieldType : int32_t {
    Color = 2,
    Float = 4,
    Int = 8,
    Vector2Int = 12,
    Vector3Int = 13,
    Vector2Float = 14,
    Vector3Float = 15,
    Vector4Float = 16,
    // Raw data: a little-endian int32, a zero-terminated byte string, a whole
    // PNG file, an indexed polygon mesh record.
    RawInt32 = 100,
    RawString = 101,
    RawPng = 102,
    RawMesh = 103,
    // The tagged value record of a float node itself (not of a parameter).
    OwnFloat = 110,
};

constexpr bool isParameter(FieldType type) { return int32_t(type) < int32_t(FieldType::RawInt32); }

struct PayloadField {
    std::string_view name;
    FieldType type;
    // What the field means to an author: "meaning|units|allowed values",
    // the last two parts left out when they say nothing (see the top of this
    // file). The operator reference and `types` are generated from it.
    std::string_view doc;
};

// The kinds of operator a show is built from, one per base class; a class
// inherits its family's FAMILY constant.
enum class OperatorFamily : int32_t {
    Float,
    // A float adapter: components for vector and colour parameters to link to.
    Adapter,
    Spline,
    Bitmap,
    Mesh,
    Emitter,
    Physics,
    Scene,
    Render,
};

// What an author calls the family in messages and the operator reference.
constexpr std::string_view familyName(OperatorFamily family) {
    constexpr std::string_view NAMES[] = {"float node", "float adapter", "spline", "bitmap", "mesh",
                                          "emitter",    "force field",   "scene",  "render"};
    return NAMES[int32_t(family)];
}

// One run of an operator's inputs: count inputs of family (MANY_INPUTS for
// all the remaining ones), each meaning what meaning says.
inline constexpr int32_t MANY_INPUTS = -1;

struct InputSlot {
    OperatorFamily family;
    int32_t count;
    std::string_view meaning;
};

// Declares inside a class the inputs it reads, in order, after
// TARNWICK_OPERATOR:
//     TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to blur."})
// Empty, the class reads no input. A class without the line inherits
// Operator's INPUTS_DECLARED = false, and the compiler does not judge its
// inputs; with it, the compiler warns about inputs outside the list and the
// operator reference prints the list.
#define TARNWICK_INPUTS(...)                                                                \
    static constexpr bool INPUTS_DECLARED = true;                                           \
    static constexpr ::tarnwick::InputSlot INPUT_SLOTS_[] = {__VA_ARGS__ __VA_OPT__(, ){}}; \
    static constexpr std::span<const ::tarnwick::InputSlot> INPUTS{INPUT_SLOTS_, std::size(INPUT_SLOTS_) - 1};

// Parameters are registered by a zero-size member that the field list
// declares after them: one type per class, so a derived class's marker never
// needs an address of its own.
template <typename Owner>
struct ParametersListed {};

// Declares an operator type inside its class: the stream type id, the class
// name and, from the field list FIELDS (see the top of this file), the
// payload schema, one member per parameter with its default, the parameter
// list in load order (registered with the parameters once they exist),
// parameterName and typeId(). Without a field list the type has no payload
// of its own. The macro changes no access: write it after `public:`.
#define TARNWICK_OPERATOR(id, Name, ...)                                                                       \
    static constexpr int32_t TYPE_ID = id;                                                                     \
    static constexpr std::string_view CLASS_NAME = #Name;                                                      \
    static constexpr ::tarnwick::PayloadField PAYLOAD_FIELDS_[] = {                                            \
        TARNWICK_FIELDS_OF_(__VA_ARGS__)(TARNWICK_PAYLOAD_ENTRY_, TARNWICK_PAYLOAD_ENTRY_){}};                 \
    static constexpr std::span<const ::tarnwick::PayloadField> PAYLOAD{PAYLOAD_FIELDS_,                        \
                                                                       std::size(PAYLOAD_FIELDS_) - 1};        \
    int32_t typeId() const override { return TYPE_ID; }                                                        \
    /* The declared name of one of this class's parameters, empty for any */                                   \
    /* other operator: lets checks tie a schema to the parameters an */                                        \
    /* instance really holds. */                                                                               \
    std::string_view parameterName([[maybe_unused]] const ::tarnwick::Operator* parameter) const {             \
        TARNWICK_FIELDS_OF_(__VA_ARGS__)(TARNWICK_PARAMETER_NAME_, TARNWICK_NOTHING_)                          \
        return {};                                                                                             \
    }                                                                                                          \
    TARNWICK_FIELDS_OF_(__VA_ARGS__)(TARNWICK_PARAMETER_MEMBER_, TARNWICK_NOTHING_)                            \
    [[no_unique_address]] ::tarnwick::ParametersListed<Name> parametersListed_ =                               \
        (setParameters({TARNWICK_FIELDS_OF_(__VA_ARGS__)(TARNWICK_PARAMETER_ADDRESS_, TARNWICK_NOTHING_)}),    \
         ::tarnwick::ParametersListed<Name>{});

// The expansions of a field list, one per use. PARAM(name, Kind, doc, default...)
// declares `KindOperator name` initialised with `KindOperator::Value{default}`,
// or with the parameter's own default when none is given.
#define TARNWICK_FIELDS_OF_(...) \
    TARNWICK_FIRST_(__VA_ARGS__ __VA_OPT__(, ) TARNWICK_NO_FIELDS_)
#define TARNWICK_FIRST_(first, ...) first
#define TARNWICK_NO_FIELDS_(PARAM, RAW)
#define TARNWICK_NOTHING_(...)
#define TARNWICK_PAYLOAD_ENTRY_(name, Kind, doc, ...) {#name, ::tarnwick::FieldType::Kind, doc},
#define TARNWICK_PARAMETER_NAME_(name, ...) \
    if (parameter == &name) return #name;
#define TARNWICK_PARAMETER_MEMBER_(name, Kind, doc, ...) \
    ::tarnwick::Kind##Operator name{__VA_OPT__(::tarnwick::Kind##Operator::Value{__VA_ARGS__})};
#define TARNWICK_PARAMETER_ADDRESS_(name, ...) &name,

// A compile-time list of operator classes; each family publishes one.
template <typename... Types>
struct OperatorTypeList {};

template <typename... A, typename... B>
constexpr auto concat(OperatorTypeList<A...>, OperatorTypeList<B...>) {
    return OperatorTypeList<A..., B...>{};
}

}  // namespace tarnwick
