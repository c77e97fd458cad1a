# Run by the layer tests: preprocesses one include of OWN and one of FOREIGN with INCLUDES (the
# target's include path, folders separated by "|"). OWN must be found, so that the path is the
# target's; FOREIGN, a header that exists under SOURCES, must not be found.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${SOURCES}/${FOREIGN}")
  message(FATAL_ERROR "${SOURCES}/${FOREIGN} does not exist: the case checks nothing")
endif()

string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags)
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")

# Preprocesses `#include "<header>"`; sets <status> to the compiler's exit status, <errors> to
# what it wrote on standard error.
function(preprocess header status errors)
  file(WRITE "${WORK}/probe.cpp" "#include \"${header}\"\n")
  execute_process(COMMAND "${COMPILER}" -std=c++20 -E ${flags} "${WORK}/probe.cpp" -o "${WORK}/probe.i"
                  RESULT_VARIABLE code ERROR_VARIABLE text)
  set(${status} "${code}" PARENT_SCOPE)
  set(${errors} "${text}" PARENT_SCOPE)
endfunction()

preprocess("${OWN}" own_status own_errors)
if(NOT own_status EQUAL 0)
  message(FATAL_ERROR "${OWN} is not found with the target's own include path:\n${own_errors}")
endif()

preprocess("${FOREIGN}" foreign_status foreign_errors)
if(foreign_status EQUAL 0)
  message(FATAL_ERROR "${FOREIGN} is reachable, but the target does not link its library")
endif()
if(NOT foreign_errors MATCHES "${FOREIGN}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "${FOREIGN} failed for another reason than not being found:\n${foreign_errors}")
endif()
