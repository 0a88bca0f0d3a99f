# Uninstall.cmake: removes every file the last install put in place, as its manifest
# lists them, then refreshes the desktop caches of each data folder it took files from.
# Run as `cmake --build BUILD --target uninstall`; MANIFEST names install_manifest.txt.
include(${CMAKE_CURRENT_LIST_DIR}/DesktopCaches.cmake)

if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(data_dirs "")
foreach(listed IN LISTS installed)
    # A staged install (DESTDIR) is removed from the stage, never from the live prefix.
    set(file "$ENV{DESTDIR}${listed}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
    if(file MATCHES "^(.*)/(mime/packages|applications|icons/hicolor)/")
        list(APPEND data_dirs "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES data_dirs)
# Staged files (DESTDIR) belong to a package, whose own triggers refresh the caches.
if("$ENV{DESTDIR}" STREQUAL "")
    foreach(data_dir IN LISTS data_dirs)
        quessel_refresh_desktop_caches("${data_dir}")
    endforeach()
endif()
