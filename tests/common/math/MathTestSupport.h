/*
 * Gives the math tests tolerant comparisons, helpers that turn values into bytes or text through
 * their own static stream functions, and a scoped recorder of debug output. The comparisons take
 * the actual value first and stream both values, since a failure is reported at a line in this
 * header rather than in the calling test. The recorder installs a sink on construction, gathers
 * records in one list shared by the whole program, and passes a null sink when destroyed.
 */
#pragma once
// Shared by the math tests: approximate comparisons and a capture of the log's records.

#include "common/math/Quat.h"
#include "common/math/Vector2.h"
#include "common/math/Vector3.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The components use EXPECT rather than ASSERT, so one failure doesn't hide the others. A
// tolerance of 0 demands equal values, though 0 and -0 still match, and a NaN fails at any
// tolerance.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "actual " << actual << " expected " << expected;
}

inline void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "actual " << actual << " expected " << expected;
}

inline void ExpectNear(const Quat& actual, const Quat& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << "actual " << actual << " expected " << expected;
}

template <class M>
void ExpectMatrixNear(const M& actual, const std::vector<float>& expected,
                      float tolerance = 1e-5f) {
    // The dimensions come from the array bounds of m, so one template serves 3x3, 4x3 and 4x4
    // matrices.
    const std::size_t rows = std::size(actual.m), columns = std::size(actual.m[0]);
    // Guards the indexing below against a list that is too short. ASSERT returns from this helper
    // only; the calling test carries on.
    ASSERT_EQ(expected.size(), rows * columns);
    // The expected list is row by row: in a matrix of three columns, element [2][1] is compared
    // with entry 2 * 3 + 1 = 7.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            EXPECT_NEAR(actual.m[r][c], expected[r * columns + c], tolerance)
                << "element [" << r << "][" << c << "]";
}

inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bytes as lower-case hex, the form the expected byte strings are written in.
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The bytes must be unsigned: a negative char would shift to a negative index into digits.
    // 0x80 gives 8 and 0, so "80".
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The binary form of value, as hex.
template <class T>
std::string BinaryHexOf(const T& value) {
    std::ostringstream stream;
    T::WriteBinary(stream, value);
    return Hex(stream.str());
}

template <class T>
std::string TextOf(const T& value) {
    std::ostringstream stream;
    T::WriteText(stream, value);
    return stream.str();
}

// value written in binary and read back over target.
template <class T>
T BinaryRoundTrip(const T& value, T target) {
    std::stringstream stream;
    T::WriteBinary(stream, value);
    // The result of the read is ignored, so a failed read shows only through what is left in
    // target.
    T::ReadBinary(stream, target);
    return target;
}

// Collects every record the log stream emits while it lives.
class LogCapture {
public:
    LogCapture() {
        // The list outlives each capture, so records of an earlier test must be dropped before new
        // ones arrive.
        Records().clear();
        platform::SetDebugOutputSink(&Collect);
    }
    // With two captures alive at once, the first to be destroyed would take the sink away from the
    // other, so keep one per scope.
    ~LogCapture() { platform::SetDebugOutputSink(nullptr); }
    // A copy would pass a null sink from its own destructor while the original was still
    // recording.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& records() const { return Records(); }

    // The one record of a failed check with this text, from this file.
    void ExpectOneCheck(const std::string& file, const std::string& text) const {
        // Exactly one record is required, and this must come first: the code below reads entry 0.
        ASSERT_EQ(Records().size(), 1u) << (Records().empty() ? "" : Records()[0]);
        const std::string& record = Records()[0];
        const std::string head = "File: common/math/" + file + "\tLine#: ";
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test.
        ASSERT_EQ(record.rfind(head, 0), 0u) << record;
        const std::string tail = " : Assertion Failed: " + text + "\n";
        // Keeps the unsigned subtractions below from wrapping, and head and tail from overlapping.
        ASSERT_GE(record.size(), head.size() + tail.size()) << record;
        EXPECT_EQ(record.substr(record.size() - tail.size()), tail) << record;
        // What remains between head and tail is the line number. It need only be digits, so edits
        // that move the check don't break the tests.
        const std::string line =
            record.substr(head.size(), record.size() - head.size() - tail.size());
        // Needed besides the digit test, which an empty string would pass.
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << record;
    }

private:
    // A function-local static gives all users of this header one list, built on first use.
    static std::vector<std::string>& Records() {
        static std::vector<std::string> records;
        return records;
    }
    // Static, so that its address is a plain function pointer. The text is copied into a string,
    // so the pointer need not stay valid after the call.
    static void Collect(const char* text) { Records().emplace_back(text); }
};
