# vantorix_add_test(<name> [ONE_ENTRY] SOURCES <files...> LIBS <libs...>)
# One GoogleTest program per unit; its cases are registered with CTest one by
# one, or with ONE_ENTRY as one entry: for tables of hundreds of small cases,
# where starting a process per case costs more than the cases themselves.
function(vantorix_add_test name)
  cmake_parse_arguments(ARG "ONE_ENTRY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VANTORIX_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    VANTORIX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_ONE_ENTRY)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
