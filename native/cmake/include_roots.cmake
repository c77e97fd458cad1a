# Include roots: a target reaches the headers of another only through that library's own root,
# a folder in the build tree that holds nothing but the library's folder prefix ("json/",
# "db/", "shell/core/", ...), linked to the sources. A target's include path is then exactly the
# roots of the libraries it links, so an include from one folder into a folder it does not
# depend on fails to build. No target has the whole source tree on its include path.
#
# The roots are made afresh at every configure, so that a header moved or removed leaves
# nothing behind. They hold symbolic links only; removing them never touches the sources.
set(LQ_INCLUDE_ROOTS ${CMAKE_CURRENT_BINARY_DIR}/include_roots)

# lq_include_root(<target> <INTERFACE|PUBLIC|PRIVATE> <base> <folder>
#                 [HEADERS [EXCLUDE <name>...] | FILES <name>...])
# Makes <base>/<folder> reachable as "<folder>/..." for <target> (and, unless PRIVATE, for every
# target that links it): the whole folder with its subfolders, or with HEADERS every header
# (*.h) directly in it except those EXCLUDEd (for a folder shared by several targets), or only
# the FILES named.
function(lq_include_root target scope base folder)
  cmake_parse_arguments(PARSE_ARGV 4 arg "HEADERS" "" "FILES;EXCLUDE")
  string(MAKE_C_IDENTIFIER "${folder}" name)
  set(root ${LQ_INCLUDE_ROOTS}/${target}/${name})
  file(REMOVE_RECURSE ${root})
  if(NOT arg_HEADERS AND NOT arg_FILES)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${base}/${folder} ${root}/${folder} SYMBOLIC)
  else()
    if(arg_HEADERS)
      file(GLOB files CONFIGURE_DEPENDS RELATIVE ${base}/${folder} ${base}/${folder}/*.h)
      if(arg_EXCLUDE)
        list(REMOVE_ITEM files ${arg_EXCLUDE})
      endif()
    else()
      set(files ${arg_FILES})
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(file IN LISTS files)
      if(NOT EXISTS ${base}/${folder}/${file})
        message(FATAL_ERROR "lq_include_root(${target}): ${base}/${folder}/${file} does not exist")
      endif()
      file(CREATE_LINK ${base}/${folder}/${file} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
