include(GoogleTest)

# fdk_add_test(<name> [DB | SQLITE_ONLY <reason>] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, run headless. Each case is its own CTest test
# (ctest -R works per case), or with FDK_TEST_WHOLE (CI) the program is one
# test: one process per program instead of one per case.
# A program that opens a database says so: DB, and it runs on both engines
# (CTest label "db"; scripts/test-pg.sh runs it once more on PostgreSQL), or
# SQLITE_ONLY with the reason it cannot run on the server. The CTest test
# "engine_marks" (cmake/CheckEngineMarks.cmake) fails when a program opens a
# database without either mark.
function(fdk_add_test name)
  cmake_parse_arguments(T "DB" "SQLITE_ONLY" "SOURCES;LIBS" ${ARGN})
  if(T_DB AND DEFINED T_SQLITE_ONLY)
    message(FATAL_ERROR "${name}: DB or SQLITE_ONLY, not both")
  endif()
  if("SQLITE_ONLY" IN_LIST T_KEYWORDS_MISSING_VALUES OR (DEFINED T_SQLITE_ONLY AND T_SQLITE_ONLY STREQUAL ""))
    message(FATAL_ERROR "${name}: SQLITE_ONLY needs the reason")
  endif()
  add_executable(${name} ${T_SOURCES})
  # Above the base library a message shown inside a write transaction fails the test.
  set(above_base ${T_LIBS})
  list(REMOVE_ITEM above_base Fbase)
  if(above_base)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MsgInTransaction.cpp)
  endif()
  if(FDK_UNITY)
    # Its files are included into one: a fixture in a file's anonymous
    # namespace is then "in a header" for GCC's linkage warning.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(FDK_GLUE_O0)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # One variable a property: the discovered tests get their properties as one
  # flat list, where a list value would fall apart.
  set(props ENVIRONMENT QT_QPA_PLATFORM=offscreen ENVIRONMENT_MODIFICATION FDK_SOURCE_DIR=set:${PROJECT_SOURCE_DIR})
  # The mark is also the CTest label.
  set(mark none)
  if(T_DB)
    set(mark db)
    set_property(GLOBAL APPEND PROPERTY FDK_DB_TESTS ${name})
  elseif(DEFINED T_SQLITE_ONLY)
    set(mark sqlite-only)
    set_property(GLOBAL APPEND PROPERTY FDK_SQLITE_ONLY_TESTS "${name}: ${T_SQLITE_ONLY}")
  endif()
  if(NOT mark STREQUAL "none")
    list(APPEND props LABELS ${mark})
  endif()
  # For the mark check: the program, its mark and its sources.
  set(sources "")
  foreach(s ${T_SOURCES})
    get_filename_component(abs ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${abs})
  endforeach()
  string(REPLACE ";" "," sources "${sources}")
  set_property(GLOBAL APPEND PROPERTY FDK_TEST_PROGRAMS "${name}|${mark}|${sources}")
  if(FDK_TEST_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${props})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${props}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Every test folder below tests/ that has a CMakeLists.txt of its own; then
# the list of the programs that run on both engines, for scripts/test-pg.sh
# (fdk_db_tests.txt in the build folder: one program a line, the SQLite-only
# programs as comment lines with their reasons), and the mark check.
function(fdk_add_test_dirs root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(FILTER lists EXCLUDE REGEX "/fuzz/")
  list(SORT lists)
  foreach(f ${lists})
    get_filename_component(d ${f} DIRECTORY)
    add_subdirectory(${d})
  endforeach()

  get_property(db GLOBAL PROPERTY FDK_DB_TESTS)
  get_property(lite GLOBAL PROPERTY FDK_SQLITE_ONLY_TESTS)
  get_property(programs GLOBAL PROPERTY FDK_TEST_PROGRAMS)
  set(text "")
  foreach(t ${db})
    string(APPEND text "${t}\n")
  endforeach()
  foreach(t ${lite})
    string(APPEND text "# SQLite only: ${t}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fdk_db_tests.txt CONTENT "${text}" @ONLY)
  set(map ${CMAKE_BINARY_DIR}/fdk_test_programs.cmake)
  file(CONFIGURE OUTPUT ${map} CONTENT "set(FDK_TEST_PROGRAMS \"${programs}\")\n" @ONLY)
  add_test(NAME engine_marks
    COMMAND ${CMAKE_COMMAND} -DFDK_ROOT=${PROJECT_SOURCE_DIR} -DFDK_MAP=${map}
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckEngineMarks.cmake)
endfunction()
