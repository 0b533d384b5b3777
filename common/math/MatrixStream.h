#pragma once
// The stream forms that Matrix33, Matrix43 and Matrix44 share: the floats in storage order,
// binary as little-endian 32-bit values, text as "[<a,b,c>,<d,e,f>,...]" without blanks. Each
// matrix derives from MatrixStreamForms<itself> to get them as its static members.

#include "common/math/MathStream.h"

#include <cstddef>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

template <class M>
struct MatrixStreamForms {
    static std::ostream& WriteBinary(std::ostream& stream, const M& matrix) {
        float values[FloatCount()];
        std::memcpy(values, matrix.m, sizeof values);
        return WriteFloatsBinary(stream, values, FloatCount());
    }

    // All or nothing: a short read leaves the matrix as it was.
    static std::istream& ReadBinary(std::istream& stream, M& matrix) {
        float values[FloatCount()];
        if (ReadFloatsBinary(stream, values, FloatCount()))
            std::memcpy(matrix.m, values, sizeof values);
        return stream;
    }

    static std::ostream& WriteText(std::ostream& stream, const M& matrix) {
        stream << '[';
        for (std::size_t r = 0; r < std::size(matrix.m); ++r) {
            if (r > 0)
                stream << ',';
            WriteFloatTuple(stream, matrix.m[r], std::size(matrix.m[r]), ",");
        }
        return stream << ']';
    }

    // Tolerant: the brackets and commas are skipped while looking for numbers, and the numbers
    // the text lacks keep their values.
    static std::istream& ReadText(std::istream& stream, M& matrix) {
        for (auto& row : matrix.m)
            ReadFloatsText(stream, row, std::size(row));
        ExpectChar(stream, '>');
        return ExpectChar(stream, ']');
    }

private:
    static constexpr std::size_t FloatCount() { return sizeof(M::m) / sizeof(float); }
};
