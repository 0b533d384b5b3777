# The layers, taken from the libraries' own link lists: a folder may use the folders of the
# libraries it links, directly or through others, and nothing above. The shell's rooms add a
# finer rule inside app/ (qv_room). qv_check_layers() turns both into a build step that fails on
# an upward include, and into tests that show it does.
include(${CMAKE_CURRENT_LIST_DIR}/QvFolders.cmake)

# A room of a library's folder, e.g. app/frontend, and the other rooms of that folder it may
# use. Every room may use the top of its folder and what the folder's library may use; the top
# may use every room.
function(qv_room room)
    set_property(GLOBAL APPEND PROPERTY QV_ROOMS ${room})
    set_property(GLOBAL PROPERTY QV_ROOM_USES_${room} ${ARGN})
endfunction()

# The folders a library may use: its own and those of every library it links.
function(qv_library_closure name out)
    set(result "")
    set(pending ${name})
    set(seen "")
    while(pending)
        list(POP_FRONT pending library)
        if(library IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${library})
        get_property(folder GLOBAL PROPERTY QV_FOLDER_OF_${library})
        if(folder)
            list(APPEND result ${folder})
            get_property(deps GLOBAL PROPERTY QV_DEPS_OF_${library})
            list(APPEND pending ${deps})
        endif()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# The library whose folder holds a path (the longest such folder), or "".
function(qv_library_of_path path out)
    get_property(libraries GLOBAL PROPERTY QV_LAYER_LIBRARIES)
    set(folders "")
    foreach(library ${libraries})
        get_property(folder GLOBAL PROPERTY QV_FOLDER_OF_${library})
        list(APPEND folders ${folder})
    endforeach()
    qv_longest_folder("${path}" found ${folders})
    set(result "")
    foreach(library ${libraries})
        get_property(folder GLOBAL PROPERTY QV_FOLDER_OF_${library})
        if(found AND folder STREQUAL found)
            set(result ${library})
        endif()
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The libraries whose headers the files include: what a tool or benchmark links.
function(qv_libraries_included out)
    set(result "")
    set(seen "")
    set(files ${ARGN})
    while(files)
        list(POP_FRONT files file)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
        foreach(line ${lines})
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
            # A shared test header brings in what it includes.
            if(path MATCHES "^tests/" AND NOT path IN_LIST seen AND EXISTS ${CMAKE_SOURCE_DIR}/${path})
                list(APPEND seen ${path})
                list(APPEND files ${CMAKE_SOURCE_DIR}/${path})
            endif()
            get_filename_component(folder "${path}" DIRECTORY)
            qv_library_of_path("${folder}" library)
            if(library)
                list(APPEND result ${library})
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES result)
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(qv_write_layer_rules file)
    get_property(libraries GLOBAL PROPERTY QV_LAYER_LIBRARIES)
    get_property(rooms GLOBAL PROPERTY QV_ROOMS)
    set(folders "")
    set(text "")
    foreach(library ${libraries})
        get_property(folder GLOBAL PROPERTY QV_FOLDER_OF_${library})
        qv_library_closure(${library} allowed)
        set(own_rooms "")
        foreach(room ${rooms})
            if(room MATCHES "^${folder}/")
                list(APPEND own_rooms ${room})
                get_property(uses GLOBAL PROPERTY QV_ROOM_USES_${room})
                string(APPEND text "set(QV_LAYER_ALLOWED_${room} \"${allowed};${room};${uses}\")\n")
            endif()
        endforeach()
        list(APPEND folders ${folder} ${own_rooms})
        string(APPEND text "set(QV_LAYER_ALLOWED_${folder} \"${allowed};${own_rooms}\")\n")
    endforeach()
    file(WRITE ${file} "set(QV_LAYER_FOLDERS \"${folders}\")\n${text}")
endfunction()

# The build step, run again whenever a source changes, and the tests of the check itself.
function(qv_check_layers)
    set(rules ${CMAKE_BINARY_DIR}/QvLayerRules.cmake)
    qv_write_layer_rules(${rules})
    set(script ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
    get_property(libraries GLOBAL PROPERTY QV_LAYER_LIBRARIES)
    set(patterns "")
    foreach(library ${libraries})
        get_property(folder GLOBAL PROPERTY QV_FOLDER_OF_${library})
        list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    endforeach()
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/tests/*.h ${CMAKE_SOURCE_DIR}/tests/*.cpp)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DQV_LAYER_RULES=${rules} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${script}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${sources} ${script} ${rules}
        COMMENT "Checking that no include reaches upward"
        VERBATIM)
    add_custom_target(layer_check ALL DEPENDS ${stamp})
    if(QV_BUILD_TESTS)
        add_test(NAME LayerCheck.PassesOnTheTree
            COMMAND ${CMAKE_COMMAND} -DQV_LAYER_RULES=${rules} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                -P ${script})
        add_test(NAME LayerCheck.RefusesUpwardIncludes
            COMMAND ${CMAKE_COMMAND} -DQV_LAYER_RULES=${rules} -DQV_CHECK_SCRIPT=${script}
                -DQV_WORK_DIR=${CMAKE_BINARY_DIR}/layer_check_cases
                -P ${CMAKE_SOURCE_DIR}/tests/layers/PlantedIncludes.cmake)
    endif()
endfunction()
