# The Windows package: a ZIP (`cpack -G ZIP` in the build tree) that is unpacked straight into
# a folder of question files, so that the program finds the archiver beside it.
# The README of its own for Windows users and the licence, with the line ends of Windows text.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt ${PROJECT_BINARY_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vellicor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# What a user unpacks, checked on this build tree: the files, and the programs in it at work.
add_test(NAME WindowsPackage.HoldsTheProgramsAndTheirTexts
  COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check_windows_zip ${PROJECT_BINARY_DIR}
    ${PROJECT_SOURCE_DIR} ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(WindowsPackage.HoldsTheProgramsAndTheirTexts PROPERTIES TIMEOUT 120)
