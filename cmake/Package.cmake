# The Debian package of both programs: cmake --workflow --preset package.

set(PACKAGE_MAINTAINER "The quadroots and signals developers <quadroots-signals@example.org>"
  CACHE STRING "Maintainer of the Debian package: a name and a contact address")
set(package_docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/quadroots-signals)

install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${package_docs} changelog)

# The licence as a machine-readable copyright file: its notice, then its
# text with each line indented and blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${licence}")
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" terms "${licence}")
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quadroots-signals

Files: *
Copyright: ${holders}
License: Expat
 ${terms}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${package_docs})
# The lintian override speaks of the Debian package, so only the package
# has it: a plain cmake --install leaves this component out, and cpack
# installs every component into the one package.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME quadroots-signals
  COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quadroots-signals)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quadratic equation solver and signal-catching heartbeat, in Russian")
set(CPACK_PACKAGE_DESCRIPTION "quadroots solves a*x^2 + b*x + c = 0 for the coefficients in
coefficients.txt and writes the real roots into result.txt.
signals prints a heartbeat once a second and answers Ctrl+C and
Ctrl+Backslash instead of ending.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The package is for the machine the compiler builds for, which a toolchain
# file may make another than this one: dpkg-architecture names its Debian
# architecture from the compiler's GNU triple (and warns, with the right
# name, about clang's x86_64-pc-linux-gnu).
find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(DPKG_ARCHITECTURE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
    OUTPUT_VARIABLE target_triple OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${target_triple} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
# File times come from SOURCE_DATE_EPOCH, or else from the last commit.
set(CPACK_PACKAGE_SOURCE_TREE ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake)
include(CPack)
