# Unity (jumbo) builds: a target's sources compile in batches, one translation unit per batch
# that includes several sources, so the headers they share are parsed and their templates
# instantiated once per batch instead of once per source. On a two-core machine this is most of
# the build's time.
#
# CMake's own UNITY_BUILD writes absolute paths into its batch files, which makes a second clone
# in another folder miss the compiler cache. These batches include their sources by paths
# relative to themselves, so two clones with the same build folder name hash alike.
#
# Sources that would not compile together are kept apart without a list to maintain: each
# source's file-local names (anonymous namespace, `static`, `const`, types, macros; read from the
# declarations at the start of a line, as the layout rules put them) are known, two sources
# that share one go to different batches, and a source whose local name a header also declares
# compiles on its own, as does one that includes a test's or tool's header defining a type a
# library's header defines too. A source that still fails in a batch, or takes much longer in one, is
# named in QV_UNITY_ALONE (its path from the top of the tree).
option(QV_UNITY "Compile libraries, tools and test programs in batches of sources" ON)
set(QV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
set(QV_UNITY_ALONE
    # Its many span kernels take minutes longer to optimise next to the rasterizer.
    platform/graphics/SpanKernelSse2.cpp
    # Inlined next to others, a vector's resize draws a false -Wstringop-overflow from GCC 12.
    tests/terrain/test_TerrainEngine.cpp)

# The text of a file as a list of its lines, with the characters a CMake list cannot hold
# replaced: ';' and '[' end a declarator anyway, ']' carries no name.
function(qv_unity_lines file out)
    file(READ ${file} text)
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "@" text "${text}")
    string(REPLACE "[" "@" text "${text}")
    string(REPLACE "]" "" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    list(FILTER text INCLUDE REGEX "^[A-Za-z_#}]")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The name a line at the start of a line declares, or "" (member definitions, templates' heads,
# macro calls such as TEST_F carry none).
function(qv_unity_declared_name line out)
    set(name "")
    if(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
        set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(namespace|extern|template|#|})")
    elseif(line MATCHES "^(static +|inline +)*(struct|class|union|enum)[^A-Za-z0-9_]")
        # An anonymous enum or struct names nothing.
        if(line MATCHES "^(static +|inline +)*(enum +class|enum +struct|struct|class|union|enum) +([A-Za-z_][A-Za-z0-9_]*)")
            set(name ${CMAKE_MATCH_3})
        endif()
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
        set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "\\( *\\* *([A-Za-z_][A-Za-z0-9_]*)")
        set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^([^(=@{]*[^:A-Za-z0-9_(=@{])([A-Za-z_][A-Za-z0-9_]*) *([(=@{]|$)")
        set(name ${CMAKE_MATCH_2})
    endif()
    if(name MATCHES "^([A-Z0-9_]+|operator|static_assert|const|override|final)$"
            AND NOT line MATCHES "^#define")
        set(name "")
    endif()
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The names a source keeps to itself: in an anonymous namespace, with internal linkage
# (`static`, `inline`, `const`), its types and aliases, its macros.
function(qv_unity_local_names source out)
    qv_unity_lines(${source} lines)
    set(names "")
    set(anonymous FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^namespace *{")
            set(anonymous TRUE)
            continue()
        elseif(line MATCHES "^} *// *namespace *$")
            set(anonymous FALSE)
            continue()
        endif()
        # A `const` variable is local to its file, a function returning const is not.
        if(anonymous OR line MATCHES "^(static|inline|constexpr|struct|class|union|enum|using|#define) "
                OR line MATCHES "^const [^(]*[=@{]")
            qv_unity_declared_name("${line}" name)
            if(name)
                list(APPEND names ${name})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Every name the tree's headers declare at namespace scope, and the headers that define a type
# of the same name as another header does (harmless while no source includes both), read once
# per configure.
function(qv_unity_read_headers)
    get_property(known GLOBAL PROPERTY QV_UNITY_HEADER_NAMES SET)
    if(known)
        return()
    endif()
    file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/*.h)
    list(FILTER headers EXCLUDE REGEX "^${CMAKE_BINARY_DIR}/|/build/")
    set(names "")
    set(types "")
    foreach(header ${headers})
        qv_unity_lines(${header} lines)
        foreach(line IN LISTS lines)
            qv_unity_declared_name("${line}" name)
            if(name)
                list(APPEND names ${name})
                if(line MATCHES "^(struct|class|union|enum)" AND NOT line MATCHES "@$")
                    list(APPEND types ${name})
                    set_property(GLOBAL APPEND PROPERTY QV_UNITY_TYPE_${name} ${header})
                endif()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES types)
    set(clashing "")
    foreach(type ${types})
        get_property(holders GLOBAL PROPERTY QV_UNITY_TYPE_${type})
        list(REMOVE_DUPLICATES holders)
        list(LENGTH holders count)
        # A test's or a tool's header clashes with a library's, or with one beside it: a source
        # may include both. Libraries keep theirs apart by namespace.
        foreach(holder ${holders})
            if(NOT holder MATCHES "^${CMAKE_SOURCE_DIR}/(tests|tools)/")
                continue()
            endif()
            get_filename_component(holder_dir ${holder} DIRECTORY)
            foreach(other ${holders})
                get_filename_component(other_dir ${other} DIRECTORY)
                if(NOT other STREQUAL holder AND (other_dir STREQUAL holder_dir
                        OR NOT other MATCHES "^${CMAKE_SOURCE_DIR}/(tests|tools)/"))
                    list(APPEND clashing ${holder})
                endif()
            endforeach()
        endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY QV_UNITY_HEADER_NAMES "${names}")
    set_property(GLOBAL PROPERTY QV_UNITY_CLASHING_HEADERS "${clashing}")
endfunction()

# Whether a source includes one of the headers that clash with another header.
function(qv_unity_includes_clashing source clashing out)
    get_filename_component(dir ${source} DIRECTORY)
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"([^\"]*)\".*$" "\\1" included "${line}")
        if("${CMAKE_SOURCE_DIR}/${included}" IN_LIST clashing OR "${dir}/${included}" IN_LIST clashing)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# Sets <out> to what <target> should compile for the given sources: batch files including
# them, plus the sources left alone.
function(qv_unity_sources target out)
    set(sources ${ARGN})
    list(SORT sources)
    if(NOT QV_UNITY)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    qv_unity_read_headers()
    get_property(header_names GLOBAL PROPERTY QV_UNITY_HEADER_NAMES)
    get_property(clashing GLOBAL PROPERTY QV_UNITY_CLASHING_HEADERS)
    set(result "")
    set(batch_count 0)
    foreach(source ${sources})
        file(RELATIVE_PATH from_top ${CMAKE_SOURCE_DIR} ${source})
        set(alone FALSE)
        if(from_top IN_LIST QV_UNITY_ALONE OR NOT source MATCHES "\\.cpp$")
            set(alone TRUE)
        else()
            qv_unity_includes_clashing(${source} "${clashing}" alone)
            qv_unity_local_names(${source} names)
            foreach(name ${names})
                if(name IN_LIST header_names)
                    set(alone TRUE)
                    break()
                endif()
            endforeach()
        endif()
        if(alone)
            list(APPEND result ${source})
            continue()
        endif()
        # The first batch with room whose sources declare none of these names.
        set(chosen "")
        set(index 0)
        while(index LESS batch_count AND chosen STREQUAL "")
            list(LENGTH batch_${index}_sources size)
            set(clash FALSE)
            if(size GREATER_EQUAL QV_UNITY_BATCH_SIZE)
                set(clash TRUE)
            else()
                foreach(name ${names})
                    if(name IN_LIST batch_${index}_names)
                        set(clash TRUE)
                        break()
                    endif()
                endforeach()
            endif()
            if(clash)
                math(EXPR index "${index} + 1")
            else()
                set(chosen ${index})
            endif()
        endwhile()
        if(chosen STREQUAL "")
            set(chosen ${batch_count})
            set(batch_${chosen}_sources "")
            set(batch_${chosen}_names "")
            math(EXPR batch_count "${batch_count} + 1")
        endif()
        list(APPEND batch_${chosen}_sources ${source})
        list(APPEND batch_${chosen}_names ${names})
    endforeach()
    set(folder ${CMAKE_BINARY_DIR}/unity)
    set(index 0)
    while(index LESS batch_count)
        set(text "// Generated: one unity batch of ${target}.\n")
        foreach(source ${batch_${index}_sources})
            file(RELATIVE_PATH relative ${folder} ${source})
            string(APPEND text "#include \"${relative}\"\n")
        endforeach()
        set(batch ${folder}/${target}_${index}.cpp)
        # Written only when its text changes, so a new configure rebuilds only changed batches.
        file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
        # A type of a named namespace that holds one of its file's anonymous types is fine in
        # a source, but GCC warns about it in anything included, as each source now is.
        set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
        list(APPEND result ${batch})
        math(EXPR index "${index} + 1")
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()
