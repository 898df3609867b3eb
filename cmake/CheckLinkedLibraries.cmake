# Fails, naming the library, when EXECUTABLE depends on one it must not:
# shared libraries as the dynamic loader resolves them (ldd, so indirect ones
# count too), static ones by their symbols (nm), since a static library
# leaves no other trace.
#   cmake -DEXECUTABLE=path "-DFORBIDDEN_SHARED=libSDL2;libGL;..."
#         "-DFORBIDDEN_STATIC=imgui=ImGui;..." -P CheckLinkedLibraries.cmake
# A shared name matches a loaded library whose name is that name followed by
# "." or "-" (libGL matches libGL.so.1 but not libGLX.so.0); a static entry
# is library=symbol text.
execute_process(COMMAND ldd ${EXECUTABLE} OUTPUT_VARIABLE loaded RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ldd cannot read ${EXECUTABLE}")
endif()
get_filename_component(name ${EXECUTABLE} NAME)
set(offending "")
foreach(library ${FORBIDDEN_SHARED})
    string(REGEX MATCH "(^|[\t /])${library}[.-][^ \t\n]*" found "${loaded}")
    if(found)
        string(STRIP "${found}" found)
        list(APPEND offending "${library} (loads ${found})")
    endif()
endforeach()
if(FORBIDDEN_STATIC)
    execute_process(COMMAND nm ${EXECUTABLE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "nm cannot read ${EXECUTABLE}")
    endif()
    foreach(entry ${FORBIDDEN_STATIC})
        string(REPLACE "=" ";" entry "${entry}")
        list(GET entry 0 library)
        list(GET entry 1 symbol)
        string(FIND "${symbols}" "${symbol}" at)
        if(NOT at EQUAL -1)
            list(APPEND offending "${library} (links symbols named ${symbol})")
        endif()
    endforeach()
endif()
if(offending)
    list(JOIN offending ", " offending)
    message(FATAL_ERROR "${name} must not depend on: ${offending}")
endif()
message(STATUS "${name} depends on none of the forbidden libraries")
