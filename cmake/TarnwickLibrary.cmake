# The standard headers nearly every source includes, compiled once per target.
set(TARNWICK_STANDARD_HEADERS <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <memory> <optional>
    <span> <string> <string_view> <utility> <vector>)

# Each header set is precompiled once and reused by every target, which only
# works while they all compile with the same flags; GCC warns (-Winvalid-pch)
# when one does not.
function(tarnwick_precompiled name)
    cmake_parse_arguments(ARG "" "" "HEADERS;DEPENDS" ${ARGN})
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The sources of the current folder and of the given subfolders: a library
# that has grown keeps its parts in rooms of their own (cli, player, ...).
function(tarnwick_room_sources out rooms)
    set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(room ${rooms})
        list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.h)
    endforeach()
    file(GLOB found CONFIGURE_DEPENDS ${patterns})
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per subsystem folder, reachable as tarnwick::<name>,
# built from every source in the folder and its ROOMS. Headers are included as
# "<subsystem>/<File>.h" (or "<subsystem>/<room>/<File>.h") from the src root.
function(tarnwick_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS;EXCLUDE;ROOMS" ${ARGN})
    tarnwick_room_sources(sources "${ARG_ROOMS}")
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(tarnwick_${name} STATIC ${sources})
        target_include_directories(tarnwick_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tarnwick_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
        target_precompile_headers(tarnwick_${name} REUSE_FROM tarnwick_precompiled_standard)
        set_target_properties(tarnwick_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    else()
        # A subsystem that is all headers so far.
        add_library(tarnwick_${name} INTERFACE)
        target_include_directories(tarnwick_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tarnwick_${name} INTERFACE ${ARG_DEPENDS})
    endif()
    add_library(tarnwick::${name} ALIAS tarnwick_${name})
endfunction()

# Registers one CTest test per GoogleTest suite of the test executable name,
# run in the current source folder. The list is read from the executable
# after each build; until the first build a placeholder test says it is
# missing.
function(tarnwick_test_suites name)
    set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${name}> -DWORKING_DIRECTORY=${CMAKE_CURRENT_SOURCE_DIR}
                -DOUTPUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
        VERBATIM)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${include}
        "if(EXISTS [==[${suites}]==])\n"
        "    include([==[${suites}]==])\n"
        "else()\n"
        "    add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# One test executable per subsystem from every test source in the folder and
# its ROOMS, its suites registered with CTest.
function(tarnwick_test name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;ROOMS" ${ARGN})
    tarnwick_room_sources(sources "${ARG_ROOMS}")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} tarnwick_test_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE TARNWICK_TEST_SHADER_CACHE="${PROJECT_BINARY_DIR}/test-shader-cache")
    # A test file's compile time goes to the framework's headers, which are
    # precompiled, and to optimising the code its macros expand to, which
    # buys nothing: the code under test keeps the preset's optimisation.
    target_precompile_headers(${name} REUSE_FROM tarnwick_precompiled_tests)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
    tarnwick_test_suites(${name})
endfunction()

# A benchmark executable from the given sources.
function(tarnwick_benchmark name sources)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
