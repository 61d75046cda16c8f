# The Debian package: what `cpack -G DEB` in a release build makes of the install rules, with
# the documents every Debian package carries and the library dependencies worked out by
# dpkg-shlibdeps. scripts/package.sh runs it.
include(GNUInstallDirs)

set(TWINFIND_PACKAGE_MAINTAINER "Twinfind developers <developers@twinfind.org>"
    CACHE STRING "Maintainer field of the Debian package")

# /usr/share/doc/twinfind: the copyright notice, and the changelog compressed as Debian keeps it.
set(doc_folder "${CMAKE_INSTALL_DATADIR}/doc/twinfind")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${doc_folder}")
set(changelog "${PROJECT_BINARY_DIR}/packaging/changelog")
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog" "${changelog}" COPYONLY)
add_custom_command(OUTPUT "${changelog}.gz"
    COMMAND gzip -9 -n -k -f "${changelog}"
    DEPENDS "${changelog}"
    VERBATIM)
add_custom_target(twinfind_changelog ALL DEPENDS "${changelog}.gz")
install(FILES "${changelog}.gz" DESTINATION "${doc_folder}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME twinfind)
set(CPACK_PACKAGE_VENDOR "The Twinfind developers")
set(CPACK_PACKAGE_CONTACT "${TWINFIND_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find duplicate files on the desktop and the command line")
set(CPACK_PACKAGE_DESCRIPTION [=[
Twinfind finds duplicate files in the folders you choose. What makes two
files duplicates is up to you: identical or similar names, sizes, creation
or modification dates, identical contents, extensions, type and creator
codes, and resource forks. Invisible files, the insides of packages,
symbolic links, files below or above a size, or files by extension, type
or creator code can be left out.

The desktop application, twinfind-gui, shows every search in a window of
its own, where the groups of duplicates are looked through and the copies
not needed are moved to the Trash; nothing is ever deleted. The command
line, twinfind, prints the groups as lines, NUL-separated or as JSON.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Icons for kinds of files, and the kinds themselves, come from the desktop's shared data.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, shared-mime-info")
# German for Qt's own dialogs, buttons and key names; the libraries' dependencies are added.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_STRIP_PROGRAM "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/TwinfindPackageStrip.cmake")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
