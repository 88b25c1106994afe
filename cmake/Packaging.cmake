# The Debian package, built by CPack from an ordinary install of this build
# tree: `cpack -G DEB` in the build folder (scripts/package does it all), which
# writes hrfplot_<version>_<arch>.deb. The package's dependencies are computed
# from the program's libraries by dpkg-shlibdeps, so that apt installs exactly
# the Qt and GSL libraries it needs.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hrfplot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The hrfplot developers")
set(CPACK_PACKAGE_CONTACT "${HRFPLOT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot the haemodynamic response function used in fMRI")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Debian wants programs without their debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HRFPLOT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/hrfplot/hrfplot)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The description's further lines; CPack puts the summary above them as the
# synopsis and indents them as Debian's control files want.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "hrfplot plots the double-gamma haemodynamic response function (HRF), the
model of the blood-oxygen response that functional MRI analyses convolve
their designs with, as the scanner samples it: one sample per repetition
time. It shows what a change of repetition time, onset, delay or dispersion
does to the response, the undershoot and the HRF, measures the curve's
shape, exports samples for AFNI, FSL and pandas, and fits the model to a
curve from another package, in the window or from the command line.")

# Packaging installs what is built and builds nothing: scripts/package builds
# the program and its data first, not the tests, which install nothing.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

include(CPack)
