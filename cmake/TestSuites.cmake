# Writes OUTPUT, a CTest file with one test per GoogleTest suite of
# EXECUTABLE, each run in WORKING_DIRECTORY. Run after every build of the
# executable:
#   cmake -DEXECUTABLE=path -DWORKING_DIRECTORY=dir -DOUTPUT=file -P TestSuites.cmake
# A suite is one process: the GL suites spend most of a process's time
# opening a context and loading the driver, which one process per test would
# pay for every test.
set(listing ${OUTPUT}.json)
execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests --gtest_output=json:${listing}
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE code TIMEOUT 60)
if(NOT code EQUAL 0 OR NOT EXISTS ${listing})
    message(FATAL_ERROR "${EXECUTABLE} did not list its tests (exit code ${code}):\n${output}")
endif()
file(READ ${listing} json)
file(REMOVE ${listing})
string(JSON count LENGTH "${json}" testsuites)
set(tests "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON suite GET "${json}" testsuites ${index} name)
    string(APPEND tests
        "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
        "SKIP_RETURN_CODE 77)\n")
endforeach()
file(WRITE ${OUTPUT} "${tests}")
