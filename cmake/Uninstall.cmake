# Uninstall.cmake: removes every file that installs from this build folder put under one
# prefix, as the prefix's record lists them (InstallRecord.cmake), then refreshes the
# desktop caches of each data folder it took files from. Run as
# `cmake --build BUILD --target uninstall`: the prefix is the one the build was configured
# with, or QUESSEL_PREFIX from the environment (the one given to `cmake --install --prefix`).
# A file that stays fails it, naming the file; the record is kept until nothing stays.
# Set by the caller: PREFIX (the configured one), RECORDS (the build's install-manifests/),
# SOURCE_DIR.
cmake_policy(VERSION 3.22)
include(${SOURCE_DIR}/cmake/DesktopCaches.cmake)
include(${SOURCE_DIR}/cmake/InstallRecord.cmake)

if(NOT "$ENV{QUESSEL_PREFIX}" STREQUAL "")
    set(PREFIX "$ENV{QUESSEL_PREFIX}")
endif()
# A staged install (DESTDIR) is removed from the stage, never from the live prefix.
set(root "$ENV{DESTDIR}${PREFIX}")
quessel_install_record(record "${RECORDS}" "${root}")
if(NOT EXISTS "${record}")
    message(FATAL_ERROR "Nothing to uninstall: this build folder installed nothing under ${root} "
                        "(QUESSEL_PREFIX=PREFIX names the prefix given to cmake --install)")
endif()
file(STRINGS "${record}" installed)

# Thunar's action, added to the user's own actions file, goes first, while the script
# that takes it away is there; under sudo, the user's who ran it.
function(quessel_remove_thunar_action script)
    set(command sh "${script}" --remove)
    if("$ENV{USER}" STREQUAL "root" AND NOT "$ENV{SUDO_USER}" MATCHES "^(|root)$")
        set(command runuser -u "$ENV{SUDO_USER}" -- ${command})
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE failed)
    if(failed)
        message(SEND_ERROR "Thunar's action could not be removed: run sh ${script} --remove")
    endif()
endfunction()
foreach(listed IN LISTS installed)
    if("$ENV{DESTDIR}" STREQUAL "" AND listed MATCHES "/quessel/add-to-thunar$" AND EXISTS "${listed}")
        quessel_remove_thunar_action("${listed}")
    endif()
endforeach()

set(data_dirs "")
set(stayed "")
foreach(listed IN LISTS installed)
    set(file "$ENV{DESTDIR}${listed}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
        if(EXISTS "${file}" OR IS_SYMLINK "${file}")
            list(APPEND stayed "${file}")
        endif()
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
if(stayed)
    list(LENGTH stayed count)
    list(JOIN stayed "\n  " names)
    message(FATAL_ERROR "Uninstalling left ${count} files in place (not allowed to remove them? "
                        "an install as root is removed with sudo):\n  ${names}")
endif()
file(REMOVE "${record}")
if(EXISTS "${record}")
    message(FATAL_ERROR "Uninstalled, but its record stays: ${record}")
endif()
