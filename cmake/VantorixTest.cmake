# vantorix_add_test(<name> [ONE_ENTRY] [QT_MOC] [OWN_PROGRAM] SOURCES <files...> LIBS <libs...>)
#
# Every test folder links one GoogleTest program, `<folder>_tests`: linking a
# program per test file cost more than compiling the tests. Each call adds one
# unit to its folder's program as an object library named <name>, so a unit
# keeps its own definitions and dependencies (target_compile_definitions,
# add_dependencies on <name> work as before). The program's cases are
# registered with CTest one by one under their GoogleTest names and labelled
# with the folder, so `ctest -R Suite`, `ctest -L <folder>` and
# `<folder>_tests --gtest_filter=Suite.*` run part of it. With ONE_ENTRY the
# folder's program is one CTest entry named <name> instead: for tables of
# hundreds of small cases, where starting a process per case costs more than
# the cases themselves. QT_MOC runs moc on the unit (it declares a Q_OBJECT).
# OWN_PROGRAM makes the unit a program of its own, named <name>, for the few
# whose cases depend on the whole process: the screens the offscreen desktop
# is started with, or which libraries the process has loaded.
#
# No unit has a path of the checkout or the build compiled in (see
# tests/support/test_locations.h), so the compiler cache serves every clone.
#
# The folder's units share one precompiled header: GoogleTest and the standard
# library. Qt's headers stay out of it, as the units of one folder link
# different Qt modules and the compiler refuses a header made with another
# module's definitions.
function(vantorix_add_test name)
  cmake_parse_arguments(ARG "ONE_ENTRY;QT_MOC;OWN_PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(program ${folder}_tests)
  set(pch ${folder}_tests_pch)
  set(common_libs vantorix_test_support GTest::gtest GTest::gmock Threads::Threads)

  if(VANTORIX_PRECOMPILED_HEADERS AND NOT TARGET ${pch})
    _vantorix_add_test_pch(${pch} ${folder})
  endif()
  if(ARG_OWN_PROGRAM)
    add_executable(${name} ${ARG_SOURCES})
    _vantorix_register_test_program(${name} ${folder} "${ARG_ONE_ENTRY}" ${name})
  else()
    if(NOT TARGET ${program})
      add_executable(${program})
      _vantorix_register_test_program(${program} ${folder} "${ARG_ONE_ENTRY}" ${name})
    endif()
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${name})
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # GCC 12 takes std::string concatenations in units built on a precompiled
  # header for out-of-bounds copies; the sanitizer runs check bounds for real.
  target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} ${common_libs})
  if(ARG_QT_MOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  # A program of its own is compiled as an executable (-fPIE), which the
  # folder's precompiled header (-fPIC) does not serve.
  if(VANTORIX_PRECOMPILED_HEADERS AND NOT ARG_OWN_PROGRAM)
    target_precompile_headers(${name} REUSE_FROM ${pch})
  endif()
endfunction()

# The header is compiled with only what every unit of the folder is compiled
# with: a definition that a unit lacks (a library's own, say) would make the
# compiler refuse the header for that unit.
function(_vantorix_add_test_pch pch folder)
  add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/precompiled.cpp)
  # One code model for every unit, whichever libraries it uses.
  set_target_properties(${pch} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  target_precompile_headers(${pch} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <vector>)
endfunction()

function(_vantorix_register_test_program program folder one_entry first_unit)
  target_link_libraries(${program} PRIVATE GTest::gtest_main)
  # The window's tests start their QApplication from a test environment, which
  # only reaches the program when its objects are linked in directly.
  if(folder STREQUAL "ui" OR folder STREQUAL "app")
    target_link_libraries(${program} PRIVATE vantorix_test_qt_app)
  endif()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(one_entry)
    add_test(NAME ${first_unit} COMMAND ${program} --gtest_brief=1)
    set_tests_properties(${first_unit} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder})
  else()
    gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder})
  endif()
endfunction()
