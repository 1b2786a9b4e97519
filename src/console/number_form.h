// The two text forms of an integer in the report: the plain number form and the
// picture field. Pure functions; the results live in a small fixed buffer.
#pragma once

#include <cstdint>
#include <string_view>

namespace krelo {

struct NumberText {
    // Room for the widest result: "%" and a sign, ten digits and three commas, or a
    // picture of up to 32 positions.
    static constexpr int capacity = 40;
    char bytes[capacity];
    int length;

    std::string_view view() const { return {bytes, static_cast<std::size_t>(length)}; }
};

// A sign position (blank or "-"), the digits of the magnitude, one trailing blank.
NumberText plainForm(std::int32_t value);

// The value right-aligned in the picture's positions ("#" one digit, "," one more
// position and grouping by thousands). A value too wide for the field is "%" followed
// by its unpadded text, however many positions it lacks, so the field is never cut.
// Pictures wider than 32 positions are laid out as if they had 32.
NumberText pictureField(std::string_view picture, std::int32_t value);

}  // namespace krelo
