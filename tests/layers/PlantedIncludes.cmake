# Plants one include in an otherwise empty tree per case and runs the layer check on it: the
# upward ones must fail and name the file, the allowed one must pass.
#   cmake -DQV_LAYER_RULES=... -DQV_CHECK_SCRIPT=... -DQV_WORK_DIR=... -P PlantedIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# file | included header | whether the check must refuse it
set(cases
    "foundation/Planted.cpp|app/Application.h|refused"
    "sound/Planted.h|app/SoundManager.h|refused"
    "common/math/Planted.cpp|common/renderer/Camera.h|refused"
    "app/saves/Planted.cpp|app/frontend/MenuFlow.h|refused"
    "app/console/Planted.cpp|app/frontend/ScreenManager.h|refused"
    "tests/sound/Planted.cpp|tests/app/WalkFixture.h|refused"
    "tests/foundation/Planted.cpp|sound/WavFile.h|refused"
    "app/frontend/Planted.cpp|app/saves/SaveIndex.h|allowed"
    "app/Planted.cpp|app/console/Console.h|allowed"
    "tests/app/Planted.cpp|tests/sound/test_SoundFixtures.h|allowed")

set(failures 0)
set(index 0)
foreach(case ${cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 header)
    list(GET fields 2 expected)
    set(tree ${QV_WORK_DIR}/case${index})
    math(EXPR index "${index} + 1")
    file(REMOVE_RECURSE ${tree})
    file(WRITE ${tree}/${file} "#include \"${header}\"\n")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DQV_LAYER_RULES=${QV_LAYER_RULES} -DQV_SOURCE_DIR=${tree}
            -P ${QV_CHECK_SCRIPT}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "refused")
        if(result EQUAL 0 OR NOT output MATCHES "${file} includes \"${header}\"")
            message(SEND_ERROR "${file} including ${header} was not refused:\n${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(NOT result EQUAL 0)
        message(SEND_ERROR "${file} including ${header} was refused:\n${output}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) of the layer check went wrong")
endif()
