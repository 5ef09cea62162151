# The manual pages, the bash completion of bitloom-cli, the copyright and changelog files, and the
# Debian package `cpack -G DEB` builds from everything `cmake --install` puts in place (README:
# "Building the package").

include(GNUInstallDirs)

# Debian keeps manual pages and changelogs compressed, without a name or time stamp in the gzip
# header, so the same sources give the same bytes.
find_program(BITLOOM_GZIP gzip REQUIRED)
function(bitloom_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${BITLOOM_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                     VERBATIM)
endfunction()
set(bitloom_man ${CMAKE_CURRENT_BINARY_DIR}/bitloom-cli.1.gz)
bitloom_gzip(packaging/bitloom-cli.1 ${bitloom_man})
set(bitloom_gui_man ${CMAKE_CURRENT_BINARY_DIR}/bitloom.1.gz)
bitloom_gzip(packaging/bitloom.1 ${bitloom_gui_man})
set(bitloom_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
bitloom_gzip(packaging/changelog ${bitloom_changelog})
add_custom_target(bitloom_man ALL DEPENDS ${bitloom_man} ${bitloom_gui_man} ${bitloom_changelog})
install(FILES ${bitloom_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(BITLOOM_BUILD_GUI)
  install(FILES ${bitloom_gui_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES packaging/bitloom-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME bitloom-cli)
# Debian's place for them: the copyright file in the machine-readable format, the changelog of a
# package that is its own upstream as changelog.gz.
install(FILES packaging/copyright ${bitloom_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/bitloom)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bitloom)
set(CPACK_PACKAGE_VENDOR Bitloom)
set(CPACK_PACKAGE_CONTACT "Bitloom developers <bitloom@bitloom.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn text and small pictures into byte arrays for dot-matrix displays")
# Debian shows the description's lines as they are: each under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Bitloom renders a line of text or reads a small monochrome picture and\n"
    "writes it as a byte array in C/C++, Pascal or Basic source, or as raw\n"
    "binary, for the firmware of LED matrices and graphic LCDs. The package\n"
    "holds the window (bitloom) and the command-line converter (bitloom-cli).")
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
# libbitloom-cli-qt.so lives in a folder of its own that the dynamic linker never searches, so the
# package needs no ldconfig. CPack writes postinst and postrm scripts that run it for any library
# under /usr/lib unless the package brings its own; naming scripts that do not exist stands for
# "none" (cpack notes each as a missing file; package_check.sh makes sure the package has no
# maintainer scripts).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/no-maintainer-scripts/postinst
                                       ${CMAKE_CURRENT_BINARY_DIR}/no-maintainer-scripts/postrm)
include(CPack)
