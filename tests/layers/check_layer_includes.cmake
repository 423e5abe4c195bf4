# Compiles two one-line probes with a library's include path: OWN_HEADER must build,
# UPPER_HEADER must fail because the compiler cannot find it (any other failure is a fault of
# the probe, not proof of the layering).
string(REPLACE "|" ";" include_dirs "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir ${include_dirs})
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile_probe header result_var output_var)
  string(MAKE_C_IDENTIFIER "${header}" probe_name)
  set(probe ${WORK}/${probe_name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${out}" PARENT_SCOPE)
endfunction()

compile_probe(${OWN_HEADER} own_result own_output)
if(NOT own_result EQUAL 0)
  message(FATAL_ERROR "${OWN_HEADER} does not build with its own library's include path:\n${own_output}")
endif()

compile_probe(${UPPER_HEADER} upper_result upper_output)
if(upper_result EQUAL 0)
  message(FATAL_ERROR "${UPPER_HEADER} builds with the include path of a layer below it")
endif()
string(FIND "${upper_output}" "${UPPER_HEADER}" named)
if(named EQUAL -1 OR NOT upper_output MATCHES "No such file|not found")
  message(FATAL_ERROR "${UPPER_HEADER} failed for another reason than being out of sight:\n${upper_output}")
endif()
message(STATUS "${OWN_HEADER} builds; ${UPPER_HEADER} is out of sight")
