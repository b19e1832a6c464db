# Installation and the Debian package.
#
#   cmake --install build --prefix /usr      the files below, under the prefix
#   bash scripts/package.sh                  build/tapwright_VERSION_ARCH.deb
#
# Installed: both executables, the desktop entry, the icons in the hicolor
# theme, the manual page of tapwright-cli, and the example files under
# share/tapwright/examples. The package depends on the shared libraries
# it links (found by dpkg-shlibdeps: the Qt 6 libraries, the C++ run-time)
# and by name on what is loaded at run time: the IPA fonts that the view and
# the dialogs draw with, and Qt's own translations for its Japanese dialogs.
include(GNUInstallDirs)

set(TAPWRIGHT_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/src/res)
set(TAPWRIGHT_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/tapwright/examples)

install(TARGETS tapwright tapwright-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TAPWRIGHT_RESOURCE_DIR}/tapwright.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAPWRIGHT_RESOURCE_DIR}/icons/tapwright.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
install(FILES ${TAPWRIGHT_RESOURCE_DIR}/icons/tapwright-16.png RENAME tapwright.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)

# Debian keeps manual pages compressed, with no time stamp in the gzip
# header so that two builds give the same bytes.
find_program(TAPWRIGHT_GZIP gzip REQUIRED)
set(TAPWRIGHT_MAN_PAGE ${CMAKE_BINARY_DIR}/man/tapwright-cli.1.gz)
add_custom_command(OUTPUT ${TAPWRIGHT_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${TAPWRIGHT_GZIP} -9nc ${CMAKE_SOURCE_DIR}/man/tapwright-cli.1 > ${TAPWRIGHT_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/tapwright-cli.1
  COMMENT "Compressing the manual page of tapwright-cli" VERBATIM)
add_custom_target(tapwright_man ALL DEPENDS ${TAPWRIGHT_MAN_PAGE})
install(FILES ${TAPWRIGHT_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB TAPWRIGHT_EXAMPLE_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/examples/*.txt ${CMAKE_SOURCE_DIR}/examples/*.wav
  ${CMAKE_SOURCE_DIR}/examples/*.py)
install(FILES ${TAPWRIGHT_EXAMPLE_FILES} DESTINATION ${TAPWRIGHT_EXAMPLES_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tapwright developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FIR filter study tool")
set(CPACK_PACKAGE_DESCRIPTION
  "Tapwright loads a FIR filter's coefficients from a text file and draws its\n\
gain and phase, or the coefficients themselves. It filters WAV files (PCM\n\
of 8, 16, 24 or 32 bits, or 32- or 64-bit float; mono or stereo), draws the\n\
input and the output, and writes the filtered signal in the format read.\n\
The window is Japanese; tapwright-cli runs the same commands without a\n\
window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n, libfftw3-double3")
include(CPack)
