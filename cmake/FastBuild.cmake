# Faster builds for the trees that exist to run the code under the sanitizers
# and the fuzzer (the "sanitize" preset turns HRFPLOT_FAST_BUILD on):
#   - unity builds: each target's sources compiled in batches, one translation
#     unit per batch, so the Qt and GoogleTest headers are parsed once a batch;
#   - precompiled headers for the targets that include Qt's widgets or
#     GoogleTest (hrfplot_precompile_headers below).
# Both would hide faults a file makes on its own: a missing include, or two
# files' internal names that clash or, worse, resolve to the other's. Forced-in
# headers can also change what a call means: the file layer names its own
# quoted(), which std::quoted outbids by argument-dependent lookup once
# <iomanip> is in, so the file layer gets neither. The
# ordinary build (the "default" preset, which CI builds too) compiles every
# file alone with nothing forced in, so such faults still fail there.
option(HRFPLOT_FAST_BUILD "Unity builds and precompiled headers (for the sanitizer and fuzz builds)" OFF)

# The headers most of a target's files include, by what the target uses:
#   CORE     Qt Core (files, strings)
#   GUI      Qt's painting
#   WIDGETS  Qt Widgets
#   GTEST    GoogleTest
#   QTEST    Qt Test
set(hrfplot_pch_std <algorithm> <array> <cmath> <cstdint> <memory> <optional> <string> <string_view> <vector>)
set(hrfplot_pch_CORE <QByteArray> <QFile> <QFileInfo> <QString> <QStringList>)
set(hrfplot_pch_GUI <QColor> <QFont> <QPainter> <QPen>)
set(hrfplot_pch_WIDGETS <QApplication> <QLabel> <QMessageBox> <QPushButton> <QWidget>)
set(hrfplot_pch_GTEST <gtest/gtest.h>)
set(hrfplot_pch_QTEST <QTest>)

# hrfplot_fast_build(TARGET [UNITY] KIND...): in the fast builds only,
# precompiles the standard headers and those of each KIND for TARGET, and with
# UNITY builds it in batches. UNITY is for targets whose files keep their
# internal names apart: the model's files, for one, each name their own kNaN,
# and two of the file layer's have a quoted() each, which one unit would
# silently overload.
function(hrfplot_fast_build target)
  if(NOT HRFPLOT_FAST_BUILD)
    return()
  endif()
  set(headers ${hrfplot_pch_std})
  set(kinds "")
  foreach(kind IN LISTS ARGN)
    if(kind STREQUAL "UNITY")
      # Small batches keep both cores busy.
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
    else()
      list(APPEND headers ${hrfplot_pch_${kind}})
      list(APPEND kinds ${kind})
    endif()
  endforeach()
  # Targets of one type that precompile the same headers share one header,
  # the first's: with the sanitizers, precompiling Qt's widgets takes longer
  # than compiling most of the files that use them. Libraries and programs
  # are apart, their code being position-independent in different ways, and
  # so are the targets with Qt (which asks for -fPIC) from those without:
  # a target that links Qt names CORE among its kinds. A header is not used
  # where a Qt module's macro it was made with is not defined either, so a
  # target names every Qt module it links (CORE, GUI, WIDGETS, QTEST).
  # A shared header the compiler cannot use for a target is read as text,
  # silently, and the time is lost; the warning says so.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  # In a unity batch the sources after the first are included files, and g++
  # takes a test fixture in a source's anonymous namespace for one in a header
  # (-Wsubobject-linkage); each is still one source's own. Every fast target
  # gets the same flag, so that they still share precompiled headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(type ${target} TYPE)
  string(JOIN "_" donor_key hrfplot_pch_donor ${type} ${kinds})
  get_property(donor GLOBAL PROPERTY ${donor_key})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ${donor_key} ${target})
  endif()
endfunction()
