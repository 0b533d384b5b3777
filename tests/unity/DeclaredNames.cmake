# The unity batches keep apart two sources that declare the same file-local name, so the names
# read from a source's lines must be the ones declared: a wrong name lets a clash into a batch.
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QvUnity.cmake)

# Each case: the line as the batcher sees it ('[' read as '@', ']' dropped), then the name.
set(cases
    "int gCount = 0@|gCount"
    "Task::Maker gMakers@Task::kTypeCount = {}@|gMakers"
    "Owner::Maker gMakers@kKinds = {}@|gMakers"
    "constexpr Owner::Rule kRules@kKinds = {|kRules"
    "float gTable@4@4@|gTable"
    "static const char* Describe(int kind) {|Describe"
    "void (*gHook)(int) = nullptr@|gHook"
    "using Place = Owner::Place@|Place"
    "struct Pending {|Pending"
    "enum class Side : uint8_t {|Side"
    "#define QV_LOCAL_MACRO 1|QV_LOCAL_MACRO"
    "void Owner::Method(int kind) {|"
    "TEST_F(Fixture, Case) {|"
    "namespace {|")
set(failures 0)
foreach(case IN LISTS cases)
    string(FIND "${case}" "|" bar REVERSE)
    string(SUBSTRING "${case}" 0 ${bar} line)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${case}" ${after} -1 expected)
    qv_unity_declared_name("${line}" name)
    if(NOT name STREQUAL expected)
        message(SEND_ERROR "'${line}' declares '${name}', expected '${expected}'")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} declared names read wrongly")
endif()
