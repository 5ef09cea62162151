# The manual page and bash completion of bitloom-cli, and the Debian package `cpack -G DEB`
# builds from everything `cmake --install` puts in place (README: "Building the package").

include(GNUInstallDirs)

# Debian keeps manual pages compressed, without a time stamp in the gzip header.
find_program(BITLOOM_GZIP gzip REQUIRED)
set(bitloom_man ${CMAKE_CURRENT_BINARY_DIR}/bitloom-cli.1.gz)
add_custom_command(OUTPUT ${bitloom_man}
                   COMMAND ${BITLOOM_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/bitloom-cli.1 > ${bitloom_man}
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/bitloom-cli.1
                   VERBATIM)
add_custom_target(bitloom_man ALL DEPENDS ${bitloom_man})
install(FILES ${bitloom_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/bitloom-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME bitloom-cli)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bitloom)
set(CPACK_PACKAGE_VENDOR Bitloom)
set(CPACK_PACKAGE_CONTACT "Bitloom developers <bitloom@bitloom.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn text and small pictures into byte arrays for dot-matrix displays")
set(CPACK_PACKAGE_DESCRIPTION
    "Bitloom renders a line of text or reads a small monochrome picture and writes it as a byte\n"
    "array in C/C++, Pascal or Basic source, or as raw binary, for the firmware of LED matrices\n"
    "and graphic LCDs. The package holds the window (bitloom) and the command-line converter\n"
    "(bitloom-cli).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # bitloom_1.5.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link, by their Debian package names (dpkg-shlibdeps, from dpkg-dev);
# the Qt platform plugins come with libqt6gui6, the JPEG reader too. Tahoma, the default typeface,
# comes with fonts-wine; the WebP reader with qt6-image-formats-plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-image-formats-plugins")
include(CPack)
