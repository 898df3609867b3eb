# One static library per subsystem folder, reachable as tarnwick::<name>,
# built from every source in the folder. Headers are included as
# "<subsystem>/<File>.h" from the src root.
function(tarnwick_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(tarnwick_${name} STATIC ${sources})
        target_include_directories(tarnwick_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tarnwick_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    else()
        # A subsystem that is all headers so far.
        add_library(tarnwick_${name} INTERFACE)
        target_include_directories(tarnwick_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(tarnwick_${name} INTERFACE ${ARG_DEPENDS})
    endif()
    add_library(tarnwick::${name} ALIAS tarnwick_${name})
endfunction()

# One test executable per subsystem from every test source in the folder,
# its cases registered with CTest.
function(tarnwick_test name)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# A benchmark executable from the given sources.
function(tarnwick_benchmark name sources)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
