# hrfplot_require_standard_library_only(TARGET LAYER... [SYSTEM DIR...])
#
# Makes the build itself fail when a source of TARGET includes anything but
# the standard library and the LAYERs' headers (a Qt header, say): each source
# is compiled again, syntax only, with nothing on the include path but the
# LAYERs' include roots (its own and those below it), whatever TARGET links or
# will link. The check is part of
# `all`, reruns only for a source whose file or headers changed, and runs in
# the ordinary build alone (the sanitizer builds compile the same sources).
# SYSTEM names the folders of header-only libraries the layer may use besides
# (Eigen), which are searched as the system's.
function(hrfplot_require_standard_library_only target)
  if(HRFPLOT_SANITIZE OR HRFPLOT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SYSTEM")
  set(include_roots "")
  foreach(layer IN LISTS arg_UNPARSED_ARGUMENTS)
    list(APPEND include_roots -I${CMAKE_BINARY_DIR}/layer-headers/${layer})
  endforeach()
  foreach(folder IN LISTS arg_SYSTEM)
    list(APPEND include_roots -isystem ${folder})
  endforeach()
  # The target's own definitions (a version string, an install folder), as
  # its real compile has them.
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(stamps "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/standard-library-only/${target}/${source}.stamp)
    get_filename_component(stamp_dir ${stamp} DIRECTORY)
    file(MAKE_DIRECTORY ${stamp_dir})
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Werror
              ${include_roots} "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>"
              -MD -MF ${stamp}.d -MT ${stamp} ${source_dir}/${source}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPFILE ${stamp}.d
      DEPENDS ${source_dir}/${source}
      COMMENT "Checking that ${source} needs only the standard library"
      VERBATIM COMMAND_EXPAND_LISTS)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target}_standard_library_only ALL DEPENDS ${stamps})
endfunction()
