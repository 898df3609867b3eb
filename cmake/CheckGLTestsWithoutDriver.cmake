# Runs the GL tests of EXECUTABLE that FILTER selects where EGL finds no
# driver, twice: without CI every one must skip and the run exit with 77,
# which CTest reports as skipped; with
# CI=true every one must fail, so a CI machine without Mesa cannot go green.
#   cmake -DEXECUTABLE=path "-DFILTER=SuiteGLTest.*" -P CheckGLTestsWithoutDriver.cmake
set(without_driver __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json)
foreach(ci unset true)
    if(ci STREQUAL "unset")
        set(environment --unset=CI)
    else()
        set(environment CI=${ci})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${without_driver} ${EXECUTABLE}
                            --gtest_filter=${FILTER}
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE code)
    # No test may pass: one that finds a driver proves nothing here.
    if(NOT output MATCHES "\\[  PASSED  \\] 0 tests")
        message(FATAL_ERROR "with CI ${ci}, a test found off-screen OpenGL or none ran:\n${output}")
    endif()
    if(ci STREQUAL "unset" AND (NOT code EQUAL 77 OR NOT output MATCHES "\\[  SKIPPED \\] [1-9]"
                                OR output MATCHES "\\[  FAILED  \\]"))
        message(FATAL_ERROR "without CI the GL tests must skip and the run exit with 77 (exit code ${code}):\n${output}")
    endif()
    if(ci STREQUAL "true" AND (code EQUAL 0 OR NOT output MATCHES "\\[  FAILED  \\] [1-9]"
                               OR NOT output MATCHES "which CI requires" OR output MATCHES "\\[  SKIPPED \\]"))
        message(FATAL_ERROR "with CI=true the GL tests must fail (exit code ${code}):\n${output}")
    endif()
endforeach()
message(STATUS "without an EGL driver the GL tests skip, and fail with CI=true")
