# Installing by the CMake convention, and the Debian package of the same files:
#   bin/qvsfx-make, bin/qvsfx-cli          the builder and the console extractor
#   share/qvsfx/qvsfx.exe                  the Windows self-extractor, the builder's
#                                          default stub, found relative to the builder
#   share/man/man1/qvsfx-make.1, qvsfx-cli.1
#
# The native and the Windows builds are separate trees, and only the Windows one can
# build qvsfx.exe. A native tree takes it from the cache variable QVSFX_WINDOWS_STUB (the
# native preset points it at build/win32's qvsfx.exe): it copies it beside its own
# qvsfx-make at every build, when it exists, so that the builder of the tree finds it
# there, and it installs it.
include(GNUInstallDirs)

set(qvsfx_stub_dir ${CMAKE_INSTALL_DATADIR}/qvsfx)
# Where the installed builder looks for its stub, seen from its own folder.
file(RELATIVE_PATH qvsfx_stub_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/qvsfx)
target_compile_definitions(qvsfx_make_parts PRIVATE QVSFX_STUB_FROM_BIN="${qvsfx_stub_from_bin}")

install(TARGETS qvsfx-make qvsfx-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/qvsfx-make.1 ${PROJECT_SOURCE_DIR}/docs/man/qvsfx-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(WIN32)
  install(TARGETS qvsfx RUNTIME DESTINATION ${qvsfx_stub_dir})
  return()
endif()

set(QVSFX_WINDOWS_STUB "" CACHE FILEPATH
    "The Windows self-extractor qvsfx.exe of a win32 build: copied beside qvsfx-make and installed")
if(QVSFX_WINDOWS_STUB)
  add_custom_target(qvsfx_windows_stub ALL
    COMMAND ${CMAKE_COMMAND} -DSTUB=${QVSFX_WINDOWS_STUB} -DBESIDE=$<TARGET_FILE_DIR:qvsfx-make>/qvsfx.exe
            -P ${PROJECT_SOURCE_DIR}/cmake/copy_windows_stub.cmake
    VERBATIM)
  install(FILES ${QVSFX_WINDOWS_STUB} DESTINATION ${qvsfx_stub_dir} RENAME qvsfx.exe)
else()
  install(CODE "message(FATAL_ERROR \"no Windows self-extractor to install: set QVSFX_WINDOWS_STUB to the \"
                                    \"qvsfx.exe of a win32 build\")")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvsfx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builder and console extractor of self-extracting ZIP archives for Windows")
set(CPACK_PACKAGE_DESCRIPTION
    "qvsfx-make packs a folder, or takes a ZIP archive, into a self-extracting program for 32-bit Windows; qvsfx-cli extracts, tests and lists such programs and ZIP archives.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QVSFX developers <qvsfx@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
