# Libraries built in layers, each from the folders the root CMakeLists.txt assigns it.
#
# fdk_library(<target> STATIC|SHARED FOLDERS <folder>... [LIBS <targets>...] [PRIVATE_LIBS <targets>...])
#   Creates the target from each folder's sources.cmake (a folder without one is
#   skipped, so a planned folder can be named before it exists). A folder written
#   "daily/*" stands for every sub-folder of daily/ that has a sources.cmake; they
#   share one rank, and the include check keeps them from including each other.
#   Headers are published to <build>/include/<target>/<folder>/<file>.h, and that
#   tree is the target's only include path (PUBLIC): a file sees the headers of
#   its own library and of the libraries it links, never one of a layer above.
#
# fdk_sources(<files>...)   in <folder>/sources.cmake: the folder's files, .cpp and .h.
#
# Every call also records the folder's rank (layer order, then folder order) for
# the include check (cmake/CheckLayers.cmake, the CTest test "layer_check").

set_property(GLOBAL PROPERTY FDK_LAYER_MAP "")
set_property(GLOBAL PROPERTY FDK_LAYER_RANK 0)

function(fdk_sources)
  if(NOT FDK_CURRENT_TARGET)
    message(FATAL_ERROR "fdk_sources outside fdk_library: ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
  set(include_root ${CMAKE_BINARY_DIR}/include/${FDK_CURRENT_TARGET})
  set(listed "")
  foreach(f ${ARGN})
    set(src ${CMAKE_CURRENT_LIST_DIR}/${f})
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "${folder}/sources.cmake lists ${f}, which does not exist")
    endif()
    target_sources(${FDK_CURRENT_TARGET} PRIVATE ${src})
    if(f MATCHES "\\.h$")
      get_filename_component(sub ${include_root}/${folder}/${f} DIRECTORY)
      file(MAKE_DIRECTORY ${sub})
      file(CREATE_LINK ${src} ${include_root}/${folder}/${f} SYMBOLIC)
    endif()
    list(APPEND listed ${folder}/${f})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY FDK_LISTED_FILES ${listed})
endfunction()

function(_fdk_add_folder target folder rank)
  set_property(GLOBAL APPEND PROPERTY FDK_LAYER_MAP "${folder}=${rank}=${target}")
  set(list_file ${PROJECT_SOURCE_DIR}/${folder}/sources.cmake)
  if(EXISTS ${list_file})
    set(FDK_CURRENT_TARGET ${target})
    include(${list_file})
  endif()
endfunction()

function(fdk_library target kind)
  cmake_parse_arguments(L "" "" "FOLDERS;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} ${kind})
  set(include_root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${include_root})
  file(MAKE_DIRECTORY ${include_root})
  target_include_directories(${target} PUBLIC ${include_root})
  target_link_libraries(${target} PUBLIC ${L_LIBS})
  if(L_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${L_PRIVATE_LIBS})
  endif()
  get_property(rank GLOBAL PROPERTY FDK_LAYER_RANK)
  foreach(folder ${L_FOLDERS})
    math(EXPR rank "${rank} + 1")
    if(folder MATCHES "^(.*)/\\*$")
      set(parent ${CMAKE_MATCH_1})
      file(GLOB subs CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR}/${parent}/*/sources.cmake)
      list(SORT subs)
      # Recorded even when empty, so a new sub-folder's files are known to the check.
      set_property(GLOBAL APPEND PROPERTY FDK_LAYER_MAP "${parent}/*=${rank}=${target}")
      foreach(s ${subs})
        get_filename_component(sub ${s} DIRECTORY)
        _fdk_add_folder(${target} ${sub} ${rank})
      endforeach()
    else()
      _fdk_add_folder(${target} ${folder} ${rank})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY FDK_LAYER_RANK ${rank})
endfunction()

# Writes the folder map for the include check and registers the check with CTest.
function(fdk_layer_check)
  get_property(map GLOBAL PROPERTY FDK_LAYER_MAP)
  get_property(listed GLOBAL PROPERTY FDK_LISTED_FILES)
  set(out ${CMAKE_BINARY_DIR}/fdk_layers.cmake)
  file(WRITE ${out} "set(FDK_LAYER_MAP \"${map}\")\nset(FDK_LISTED_FILES \"${listed}\")\n")
  if(FDK_BUILD_TESTS)
    add_test(NAME layer_check
      COMMAND ${CMAKE_COMMAND} -DFDK_ROOT=${PROJECT_SOURCE_DIR} -DFDK_MAP=${out}
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
    # The check itself, on a small tree with faults it must find.
    add_test(NAME layer_check_rules
      COMMAND ${CMAKE_COMMAND} -DCHECKER=${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        -DWORK=${CMAKE_BINARY_DIR}/layer_check_rules -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayersTest.cmake)
  endif()
endfunction()
