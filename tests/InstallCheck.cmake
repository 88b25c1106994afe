# Installs the build tree into an empty prefix and checks what lands there:
# exactly the expected files; the data files as they are in the source tree
# (the copies that the validators checked); and the names by which the desktop
# entry and the metainfo refer to the program, the icon, each other and the
# project's version. A failure lists every problem and keeps the prefix.
#
#   cmake -DBUILD_DIR=… -DSOURCE_DIR=… -DPREFIX=… -DBINDIR=… -DLIBEXECDIR=… -DDATADIR=…
#         -DMANDIR=… -DWITH_MAN_PAGE=… -DDOCDIR=… -DAPP_ID=… -DVERSION=… -P InstallCheck.cmake

cmake_minimum_required(VERSION 3.25)

set(program hrfplot)
# The command line's Qt program and the window's, which only hrfplot starts.
set(cli_program ${LIBEXECDIR}/hrfplot/hrfplot-cli)
set(window_program ${LIBEXECDIR}/hrfplot/hrfplot-window)
# Each installed data file, and the file in data/ it is a copy of.
set(data_files
  ${DATADIR}/applications/${APP_ID}.desktop
  ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg
  ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
  ${DATADIR}/mime/packages/${APP_ID}.xml)
set(data_sources ${APP_ID}.desktop ${APP_ID}.svg ${APP_ID}.metainfo.xml ${APP_ID}.mime.xml)
# The user's documents, the manual page and what Debian asks of a doc folder.
file(GLOB_RECURSE doc_pages LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}/docs ${SOURCE_DIR}/docs/*)
list(TRANSFORM doc_pages PREPEND ${DOCDIR}/docs/)
set(expected ${BINDIR}/${program} ${cli_program} ${window_program} ${data_files}
  ${DOCDIR}/README.md ${DOCDIR}/copyright ${DOCDIR}/changelog.gz ${doc_pages})
# The sanitizer builds make no manual page (data/CMakeLists.txt).
if(WITH_MAN_PAGE)
  list(APPEND expected ${MANDIR}/man1/${program}.1.gz)
endif()

# Every install rewrites the build tree's manifest. A real install's manifest
# is what lets its files be removed again, so the test puts it back.
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(EXISTS ${manifest})
  file(READ ${manifest} saved_manifest)
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(DEFINED saved_manifest)
  file(WRITE ${manifest} "${saved_manifest}")
else()
  file(REMOVE ${manifest})
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(problems "")

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
foreach(path IN LISTS expected)
  if(NOT path IN_LIST installed)
    list(APPEND problems "missing: ${path}")
  endif()
endforeach()
foreach(path IN LISTS installed)
  if(NOT path IN_LIST expected)
    list(APPEND problems "not expected: ${path}")
  endif()
endforeach()

set(program_path ${PREFIX}/${BINDIR}/${program})
foreach(path IN ITEMS ${BINDIR}/${program} ${cli_program} ${window_program})
  if(EXISTS ${PREFIX}/${path})
    execute_process(COMMAND test -x ${PREFIX}/${path} RESULT_VARIABLE not_executable)
    file(READ ${PREFIX}/${path} magic LIMIT 4 HEX)
    if(not_executable OR NOT magic STREQUAL "7f454c46")
      list(APPEND problems "${path} is not an executable program")
    endif()
  endif()
endforeach()
# The installed hrfplot finds the installed command line's program, and that
# one the window's: a picture of the plot is drawn by the last.
if(EXISTS ${program_path})
  set(picture ${PREFIX}/installed-plot.svg)
  execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY ${program_path} --export-plot=${picture}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS ${picture})
    list(APPEND problems "the installed ${program} could not draw the plot (${result}): ${output}")
  endif()
  file(REMOVE ${picture})
endif()

foreach(path name IN ZIP_LISTS data_files data_sources)
  if(EXISTS ${PREFIX}/${path})
    file(SHA256 ${PREFIX}/${path} installed_hash)
    file(SHA256 ${SOURCE_DIR}/data/${name} source_hash)
    if(NOT installed_hash STREQUAL source_hash)
      list(APPEND problems "${path} differs from data/${name}")
    endif()
  endif()
endforeach()

# A desktop finds the icon, and the software centre the desktop entry, by the
# id; the menu starts the program by its name.
set(desktop_entry ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
if(EXISTS ${desktop_entry})
  file(STRINGS ${desktop_entry} lines)
  if(NOT "Icon=${APP_ID}" IN_LIST lines)
    list(APPEND problems "the desktop entry has no Icon=${APP_ID}")
  endif()
  # The program opens one file, the type the shared MIME file declares.
  if(NOT "MimeType=application/x-hrfplot-parameters;" IN_LIST lines)
    list(APPEND problems "the desktop entry has no MimeType=application/x-hrfplot-parameters;")
  endif()
  list(FILTER lines INCLUDE REGEX "^Exec=")
  if(NOT lines STREQUAL "Exec=${program} %f")
    list(APPEND problems "the desktop entry does not start '${program} %f': '${lines}'")
  endif()
endif()

set(metainfo ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)
if(EXISTS ${metainfo})
  file(READ ${metainfo} text)
  foreach(element IN ITEMS
      "<id>${APP_ID}</id>"
      "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
      "<binary>${program}</binary>")
    string(FIND "${text}" "${element}" at)
    if(at EQUAL -1)
      list(APPEND problems "the metainfo lacks ${element}")
    endif()
  endforeach()
  # Releases are listed newest first; the newest is the version being built.
  string(REGEX MATCH "<release [^>]*version=\"([^\"]*)\"" release "${text}")
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    list(APPEND problems "the metainfo's newest release is '${CMAKE_MATCH_1}', the project's version ${VERSION}")
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "Install into ${PREFIX}:\n  ${report}")
endif()
list(JOIN installed "\n  " report)
message(STATUS "Installed:\n  ${report}")
file(REMOVE_RECURSE ${PREFIX})
