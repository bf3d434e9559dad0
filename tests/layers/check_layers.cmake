# The layers of the house: every source file under src/ and KDTREE2/ may
# include only headers of its own layer or of a layer below it.
#
#   cmake -DSOURCE_ROOT=<top of a tree> -P check_layers.cmake
#
# Every "#include "folder/..."" line of a file is looked up by the folder it
# names and compared with the folder the file stands in. An upward include,
# a folder that is in no layer, and an include of a folder that is in no
# layer are each reported with the file, the line and the include; the
# script then fails. docs/architecture.md describes the same layers.

if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "check_layers: give -DSOURCE_ROOT=<top of the source tree>")
endif()

# The layers from the ground up: a number, a name and its folders. The files
# at the top of src/ (main.cpp) are the program, above everything.
set(layer_1_name "runtime services")
set(layer_1 runtime)
set(layer_2_name "I/O")
set(layer_2 io)
set(layer_3_name "numerical libraries")
set(layer_3 KDTREE2 hashtable itpackv)
set(layer_4_name "global state")
set(layer_4 sizes global global_3dvs)
set(layer_5_name "mesh, boundaries and element operators")
set(layer_5 mesh boundaries fem vertical)
set(layer_6_name "physics modules, forcing and output")
set(layer_6 nodalattr gwce momentum wetdry weir bathymetry scalar subdomain harm baroclinic_3d momentum_3d
            turbulence_3d transport_3d
            wind vortex owiwind owi_ice rs2 global_io write_output)
set(layer_7_name "time step and the hot start file")
set(layer_7 timestep hotstart_file)
set(layer_8_name "cold start, hot start reading and input reading")
set(layer_8 cstart hstart read_input control)
set(layer_9_name "run phases")
set(layer_9 hyloma)
set(layer_10_name "program")
set(layer_10 .)
set(layer_count 10)

foreach(n RANGE 1 ${layer_count})
  foreach(folder IN LISTS layer_${n})
    set(layer_of_${folder} ${n})
  endforeach()
endforeach()

set(faults 0)
set(checked 0)

file(GLOB_RECURSE files RELATIVE ${SOURCE_ROOT}
  ${SOURCE_ROOT}/src/*.hpp ${SOURCE_ROOT}/src/*.cpp
  ${SOURCE_ROOT}/KDTREE2/*.hpp ${SOURCE_ROOT}/KDTREE2/*.cpp)
list(SORT files)

foreach(file IN LISTS files)
  # The folder a file stands in: the first folder below src/, or KDTREE2.
  if(file MATCHES "^src/([^/]+)/")
    set(home ${CMAKE_MATCH_1})
  elseif(file MATCHES "^src/[^/]+$")
    set(home .)
  else()
    set(home KDTREE2)
  endif()
  if(NOT DEFINED layer_of_${home})
    message("${file}: the folder ${home} is in no layer")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  set(own ${layer_of_${home}})
  math(EXPR checked "${checked} + 1")

  file(STRINGS ${SOURCE_ROOT}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/[^\"]*\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    string(STRIP "${line}" shown)
    if(NOT DEFINED layer_of_${target})
      message("${file}:${number}: ${shown}: the folder ${target} is in no layer")
      math(EXPR faults "${faults} + 1")
    elseif(layer_of_${target} GREATER own)
      set(up ${layer_of_${target}})
      message("${file}:${number}: upward include: ${shown}: ${home} (${layer_${own}_name}) "
              "may not include ${target} (${layer_${up}_name})")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "check_layers: ${faults} fault(s) in ${checked} files")
endif()
message("check_layers: ${checked} files, every include downward or within its layer")
