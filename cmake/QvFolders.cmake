# Shared by the configure step and the layer check (which runs as a script of its own).

# The longest of the folders that holds `path`, or "" when none does.
function(qv_longest_folder path out)
    set(best "")
    set(best_length 0)
    foreach(folder ${ARGN})
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}/" 0 ${length} head)
        if(head STREQUAL "${folder}/" AND length GREATER best_length)
            set(best ${folder})
            set(best_length ${length})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()
