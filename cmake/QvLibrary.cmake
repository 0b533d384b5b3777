# Every folder is one static library built from the sources it holds, so adding a file
# needs no edit here. app/main.cpp is the game's entry and stays out of its library.
set(QV_ALL_LIBRARIES "" CACHE INTERNAL "")
include(${CMAKE_CURRENT_LIST_DIR}/QvLayers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QvUnity.cmake)

function(qv_library name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(FILTER sources EXCLUDE REGEX "/app/main\\.cpp$")
    if(sources)
        qv_unity_sources(${name} sources ${sources})
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE qv_options)
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${ARGN})
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    endif()
    set(QV_ALL_LIBRARIES ${QV_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
    # What the layer check and the link sets of tests and tools are worked out from.
    set_property(GLOBAL APPEND PROPERTY QV_LAYER_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY QV_FOLDER_OF_${name} ${folder})
    set_property(GLOBAL PROPERTY QV_DEPS_OF_${name} ${ARGN})
endfunction()

# Each tools/<name>/ with a CMakeLists.txt is one tool.
function(qv_add_subdirectories folder)
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*/CMakeLists.txt)
    foreach(list ${lists})
        get_filename_component(dir ${list} DIRECTORY)
        add_subdirectory(${dir})
    endforeach()
endfunction()

# A tool that generates game data: builds tools/<name>/*.cpp into an executable that links
# the libraries its sources include, and registers the data it writes. The data is written
# again only when the tool's own sources change (or the files named by DEPENDS), not whenever
# a library it links is rebuilt.
#   qv_data_tool(<name> OUTPUTS <files in the game folder...> [ARGS <args...>] [DEPENDS <files...>])
function(qv_data_tool name)
    cmake_parse_arguments(T "" "" "OUTPUTS;ARGS;DEPENDS" ${ARGN})
    qv_tool(${name})
    if(T_OUTPUTS)
        file(GLOB own_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        # Naming the tool's target in COMMAND orders the build without making its binary a
        # file dependency of the data.
        add_custom_command(OUTPUT ${T_OUTPUTS}
            COMMAND ${name} ${T_ARGS}
            WORKING_DIRECTORY ${QV_GAME_DIR}
            DEPENDS ${own_sources} ${T_DEPENDS}
            COMMENT "Generating data with ${name}")
        add_custom_target(${name}_data ALL DEPENDS ${T_OUTPUTS})
        add_dependencies(${name}_data game_data)
        add_dependencies(quorvane ${name}_data)
        set_property(GLOBAL APPEND PROPERTY QV_DATA_TARGETS ${name}_data)
    endif()
endfunction()

# A tool built from tools/<name>/*.cpp, linking only the libraries its sources include.
function(qv_tool name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    qv_libraries_included(libraries ${sources} ${headers})
    qv_unity_sources(${name} sources ${sources})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${libraries} qv_options)
endfunction()

# tests/<folder>/ holds the tests of one folder; each becomes one GoogleTest program.
function(qv_add_tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
    # Shared by every test program, not a folder's tests of its own.
    set(headless ${CMAKE_SOURCE_DIR}/tests/HeadlessDrivers.cpp)
    list(REMOVE_ITEM test_sources ${headless})
    get_property(data_targets GLOBAL PROPERTY QV_DATA_TARGETS)
    set(groups "")
    foreach(src ${test_sources})
        get_filename_component(dir ${src} DIRECTORY)
        list(APPEND groups ${dir})
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(dir ${groups})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
        string(REPLACE "/" "_" target "test_${rel}")
        file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        # Only the tested folder's library and what lies below it.
        qv_library_of_path("${rel}" library)
        if(NOT library)
            # Tests of something outside the libraries (a tool): what they include.
            qv_libraries_included(library ${sources})
            # A tool that keeps its code in <tool>_core is tested through it.
            if(rel MATCHES "^tools/([^/]+)$")
                if(TARGET ${CMAKE_MATCH_1}_core)
                    list(APPEND library ${CMAKE_MATCH_1}_core)
                endif()
            endif()
        endif()
        # The tests compile apart from the program, so that they need not wait for the game's
        # data and the game to be made; only the program's link does.
        qv_unity_sources(${target} compiled ${sources})
        add_library(${target}_objects OBJECT ${compiled} ${headless})
        target_link_libraries(${target}_objects PRIVATE ${library} qv_options GTest::gtest GTest::gmock)
        target_compile_definitions(${target}_objects PRIVATE QV_TEST_DATA_DIR="${dir}/data")
        # The tests' own code is not optimised: optimising it took about two thirds of each test
        # batch's compile. The code under test keeps the build's optimisation; both carry the
        # sanitizers.
        target_compile_options(${target}_objects PRIVATE -O0)
        add_executable(${target} $<TARGET_OBJECTS:${target}_objects>)
        target_link_libraries(${target} PRIVATE ${library} qv_options GTest::gtest GTest::gmock GTest::gtest_main)
        # Tests that run the game or read its files need the generated data in the runtime
        # folder; only the shell's tests need the game itself.
        add_dependencies(${target} game_data ${data_targets})
        if(library STREQUAL "qv_app")
            add_dependencies(${target} quorvane)
        endif()
        qv_add_test_shards(${target} ${sources})
    endforeach()
endfunction()

# A test program runs as a few CTest entries, each one GoogleTest shard of the program, instead
# of one process per test: a process of the sanitized build costs more to start than most tests
# take. The shards let CTest spread a large program over the cores; a failing entry prints the
# failing tests' names and output (a crash names the test it stopped in on its last RUN line).
set(QV_TESTS_PER_SHARD 60 CACHE STRING "Tests of a program per CTest entry, roughly")

# Tests that pass only in a process of their own, each run as its own entry: they depend on
# state an earlier test in the same process leaves behind (a loaded string table, the camera,
# a window a failed start keeps). <program>:<test>.
set(QV_TESTS_OWN_PROCESS
    test_ai:BuildingDemoTest.TowersTurnAndFireAtUnitsOnTheWesternApproach
    test_app:ConsoleTest.GetCamReportsElevationOrientationAndPosition
    test_app:DemoFountainWalk.TheFountainCyclesAndASavedGameTakesItsSpellUpWithTheTimeLeft
    test_app:RendererStart.WhenNothingStartsTheErrorIsKeptForTheScreens
    # A demo world hosted after a run of the real program in the same process does not start
    # from the scenario's own state.
    test_app:SeededFightAndDrawing.TheFightIsTheSameWhateverThePresentationDraws)
# The campaign's missions won through keys and clicks: each its own entry, so that the fight
# starts from the same state however the shards fall.
foreach(mission TellmarMissionWonAtTheFortAndTheCampaignMovesOnToTheMarsh
        DrownedFountainsMissionWonByFloatersAndTheCampaignEnds)
    list(APPEND QV_TESTS_OWN_PROCESS test_app:CampaignMission.${mission})
endforeach()
# The demo's whole games, one seed each: long enough to run side by side, and a game after
# another in one process does not start from the same state.
foreach(seed 0 1)
    list(APPEND QV_TESTS_OWN_PROCESS
        test_ai:Seeds/DemoVictoryTest.ArmyOneSentThroughTheFrontRazesTheEnemyHiveAndWins/${seed})
endforeach()
foreach(seed 0 1 2 3 4)
    list(APPEND QV_TESTS_OWN_PROCESS
        test_app:Seeds/DemoWonThroughTheInterface.FromTheDefaultStart/${seed})
endforeach()

# The walks summed over several seeds: long enough to run beside the rest of their programs.
list(APPEND QV_TESTS_OWN_PROCESS
    test_ai:WalksRoundBuildingsTest.SingleUnitsWalkRoundBuildingsAndArrive
    test_ui:WalksRoundBuildingsInGroupsTest.GroupsInFormationWalkRoundBuildingsAndArrive)

# The four-army game on the network map won by a fight: a long game, run as its own entry so
# that it runs beside the rest of its program.
list(APPEND QV_TESTS_OWN_PROCESS
    test_tools_netplay:NetworkMap.NetworkMapPlayedToTheHostsVictoryByTheArmyItRaised)

function(qv_add_test_shards target)
    set(tests 0)
    foreach(source ${ARGN})
        file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
        list(LENGTH lines count)
        math(EXPR tests "${tests} + ${count}")
    endforeach()
    set(own "")
    foreach(entry ${QV_TESTS_OWN_PROCESS})
        if(entry MATCHES "^${target}:(.*)$")
            list(APPEND own ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(filter "")
    if(own)
        list(JOIN own ":" excluded)
        set(filter --gtest_filter=-${excluded})
    endif()
    math(EXPR shards "(${tests} + ${QV_TESTS_PER_SHARD} - 1) / ${QV_TESTS_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    endif()
    foreach(index RANGE 1 ${shards})
        math(EXPR shard_index "${index} - 1")
        set(name ${target})
        if(shards GREATER 1)
            set(name ${target}.${index}of${shards})
        endif()
        add_test(NAME ${name} COMMAND ${target} ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard_index}"
            TIMEOUT 900)
    endforeach()
    foreach(test ${own})
        add_test(NAME ${target}.${test} COMMAND ${target} --gtest_filter=${test}
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endforeach()
endfunction()

# bench/<name>.cpp: one Google Benchmark program each.
function(qv_add_benchmarks)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${bench_sources})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(bench_${stem} ${src})
        qv_libraries_included(libraries ${src})
        target_link_libraries(bench_${stem} PRIVATE ${libraries} qv_options benchmark::benchmark benchmark::benchmark_main)
    endforeach()
endfunction()
