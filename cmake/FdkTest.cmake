include(GoogleTest)

# fdk_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, run headless. Each case is its own CTest test
# (ctest -R works per case), or with FDK_TEST_WHOLE (CI) the program is one
# test: one process per program instead of one per case.
function(fdk_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(FDK_UNITY)
    # Its files are included into one: a fixture in a file's anonymous
    # namespace is then "in a header" for GCC's linkage warning.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(env "QT_QPA_PLATFORM=offscreen;FDK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(FDK_TEST_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${env}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Every test folder below tests/ that has a CMakeLists.txt of its own.
function(fdk_add_test_dirs root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(FILTER lists EXCLUDE REGEX "/fuzz/")
  list(SORT lists)
  foreach(f ${lists})
    get_filename_component(d ${f} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
