# The Debian package: `cpack -G DEB` in the build tree, from the install rules of the folders.
set(VELLICOR_MAINTAINER_NAME "Vellicor maintainer" CACHE STRING "Maintainer name in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellicor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write quiz question files and turn them into game files")
set(CPACK_PACKAGE_DESCRIPTION
  "A keyboard-driven, full-screen tool for an 80x25 text screen with which one\n"
  "person writes quiz question files (NAME.TTF) and converts them into game\n"
  "files (NAME.TRV) for a trivia game, through the archiver that the package\n"
  "installs as /usr/libexec/vellicor/quorbelt.dat; each folder of question\n"
  "files holds a link to it.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT "${VELLICOR_MAINTAINER_EMAIL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLICOR_MAINTAINER_NAME} <${VELLICOR_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLICOR_MAINTAINER_WEB}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the two programs link are found by dpkg-shlibdeps where it exists.
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libzip4")
endif()

include(CPack)
