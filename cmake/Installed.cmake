# Installed.cmake: the last step of an install, once every file is in place. Installed
# straight onto this system (no DESTDIR), the desktop sees the new files at once: the
# MIME, desktop file and icon caches under the prefix are refreshed, as desktop programs'
# own installs do, and what each file manager found here still needs for the menu item is
# said. Then the install is added to the record of its prefix (InstallRecord.cmake).
# Set by the caller: QUESSEL_SOURCE_DIR, QUESSEL_BUILD_DIR, QUESSEL_DATA_DIR (relative to
# the prefix or absolute).
cmake_policy(VERSION 3.22)
include("${QUESSEL_SOURCE_DIR}/cmake/InstallRecord.cmake")

set(data_dir "${QUESSEL_DATA_DIR}")
if(NOT IS_ABSOLUTE "${data_dir}")
    set(data_dir "${CMAKE_INSTALL_PREFIX}/${data_dir}")
endif()
if("$ENV{DESTDIR}" STREQUAL "")
    include("${QUESSEL_SOURCE_DIR}/cmake/DesktopCaches.cmake")
    quessel_refresh_desktop_caches("${data_dir}")
    include("${QUESSEL_SOURCE_DIR}/cmake/FileManagerNeeds.cmake")
    quessel_tell_file_manager_needs("${data_dir}")
endif()

# What this prefix had from earlier installs stays recorded with what came now.
quessel_install_record(record "${QUESSEL_BUILD_DIR}/install-manifests" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(listed "${CMAKE_INSTALL_MANIFEST_FILES}")
if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    list(APPEND listed ${earlier})
endif()
list(REMOVE_DUPLICATES listed)
list(SORT listed)
list(JOIN listed "\n" text)
file(WRITE "${record}" "${text}\n")
message(STATUS "Recorded in: ${record}")

# CMake writes its own manifest of the last install next: one another user's install
# left (sudo's, root's) is taken away first, so that writing it cannot fail.
if(CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${QUESSEL_BUILD_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
    file(REMOVE "${QUESSEL_BUILD_DIR}/install_manifest.txt")
endif()
