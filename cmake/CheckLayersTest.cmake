# Test of the include check: cmake -DCHECKER=<CheckLayers.cmake> -DWORK=<folder> -P CheckLayersTest.cmake
# Builds a small tree of two packages with function folders, runs the check on
# it and compares each file's verdict with the table below; then runs it on the
# tree without the faulty files, which must pass.
cmake_minimum_required(VERSION 3.25)

# file | its includes (comma-separated) | "ok" or the include the check must refuse
set(cases
  "tools/Lbase.h||ok"
  "tools/L010/L010proc.h|tools/Lbase.h|ok"
  "tools/L010/L010wnd.cpp|tools/L010/L010proc.h,tools/Lbase.h|ok"
  "tools/L030/L030wnd.cpp|tools/L010/L010proc.h|tools/L010/L010proc.h"
  "daily/Dbase.h|tools/Lbase.h|ok"
  "daily/D010/D010proc.h|daily/Dbase.h|ok"
  "daily/D010/D010wnd.cpp|daily/D010/D010proc.h,daily/Dbase.h,tools/L010/L010proc.h|ok" # another package's function
  "daily/D020/D020wnd.cpp|daily/Dbase.h,daily/D010/D010proc.h|daily/D010/D010proc.h"
  "daily/D0100/D0100wnd.cpp|daily/D010/D010proc.h|daily/D010/D010proc.h")

set(map tools=1=Lpack tools/*=2=Lpack tools/L010=2=Lpack tools/L030=2=Lpack
  daily=3=Dpack daily/*=4=Dpack daily/D010=4=Dpack daily/D020=4=Dpack daily/D0100=4=Dpack)

# Writes the tree of the cases whose verdict is in `keep` and runs the check.
function(run_check name keep rc_out text_out)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  set(listed "")
  foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 f)
    list(GET parts 1 incs)
    list(GET parts 2 verdict)
    if(NOT keep STREQUAL "all" AND NOT verdict STREQUAL keep)
      continue()
    endif()
    string(REPLACE "," ";" incs "${incs}")
    set(text "")
    foreach(i ${incs})
      string(APPEND text "#include \"${i}\"\n")
    endforeach()
    file(WRITE ${root}/${f} "${text}")
    list(APPEND listed ${f})
  endforeach()
  file(WRITE ${root}.map.cmake "set(FDK_LAYER_MAP \"${map}\")\nset(FDK_LISTED_FILES \"${listed}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFDK_ROOT=${root} -DFDK_MAP=${root}.map.cmake -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
run_check(faulty all rc text)
# CMake wraps the lines of an error message.
string(REGEX REPLACE "[ \n]+" " " text "${text}")
if(rc EQUAL 0)
  string(APPEND failures "the tree with includes across function folders passed\n")
endif()
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 f)
  list(GET parts 2 verdict)
  string(FIND "${text}" "${f}: " at)
  if(verdict STREQUAL "ok")
    if(NOT at EQUAL -1)
      string(APPEND failures "${f}: refused, but its includes are allowed\n")
    endif()
  else()
    string(FIND "${text}" "${f}: includes ${verdict} from another function's folder" hit)
    if(hit EQUAL -1)
      string(APPEND failures "${f}: its include of ${verdict} was not refused\n")
    endif()
  endif()
endforeach()
run_check(clean ok rc clean_text)
if(NOT rc EQUAL 0)
  string(APPEND failures "the tree without faults failed:\n${clean_text}\n")
endif()

if(failures)
  message(FATAL_ERROR "Include check test failed:\n${failures}\nCheck output:\n${text}")
endif()
message(STATUS "Include check test: every case as expected")
