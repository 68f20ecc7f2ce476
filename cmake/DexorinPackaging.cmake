# A Debian package of whatever the build installs: `cpack -G DEB` in a build folder (the release
# presets build the programs it needs) gives dexorin_<version>_<arch>.deb, installed with
# `apt install ./dexorin_*.deb`. The libraries it needs are found by dpkg-shlibdeps; the
# desktop's own triggers refresh the MIME, desktop-entry and icon caches after it is unpacked.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "dexorin")
set(CPACK_PACKAGE_VENDOR "HOLLOWMERE")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Disk cataloguer: catalog media once, browse and search them offline")
set(CPACK_PACKAGE_DESCRIPTION
    "Dexorin reads disks, folders and files once and keeps what it found - names, sizes, dates,\n\
descriptions, audio, video and image details, the contents of archives - in a catalog file,\n\
which you then browse, annotate and search without the media. It consists of the Qt desktop\n\
program dexorin and the command-line tool dexorin-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "HOLLOWMERE <support@hollowmere.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DEXORIN_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening catalogs from the file manager, file-type icons and completion sounds use these when
# they are there; the programs run without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "doublecmd-plugins, pulseaudio-utils")

include(CPack)
