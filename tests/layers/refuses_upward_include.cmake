# The layer check itself, on a small tree with one planted upward include
# (src/mesh/mesh.cpp includes gwce/gwce.hpp): it must fail and name that
# include, and only that one.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${CMAKE_CURRENT_LIST_DIR}/planted -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(text "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with an upward include:\n${text}")
endif()
set(expected "src/mesh/mesh.cpp:4: upward include: #include \"gwce/gwce.hpp\": mesh (mesh, boundaries and element operators) may not include gwce (physics modules, forcing and output)")
string(FIND "${text}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the layer check did not name the planted include:\n${text}")
endif()
string(FIND "${text}" "1 fault(s) in 2 files" one)
if(one EQUAL -1)
  message(FATAL_ERROR "the layer check reported more than the planted include:\n${text}")
endif()
message("the planted upward include was refused:\n${text}")
