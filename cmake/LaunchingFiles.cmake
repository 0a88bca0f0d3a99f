# LaunchingFiles.cmake (at install time): the files that start quessel-launch (the desktop
# file, the file managers' menu items, add-to-thunar) are installed naming the installed
# quessel-launch by its absolute path, so that they work from a session whose PATH lacks
# the install's bin folder (~/.local/bin, say). A path that would need quoting in them
# leaves the bare name, found on the PATH.
cmake_policy(VERSION 3.22)

# Installs `source` as `folder`/`name` (folder relative to the prefix, or absolute), with
# every command, TryExec and Dependencies naming quessel-launch given `bin_dir`'s; mode is
# FILE or PROGRAM.
function(quessel_install_launching source folder name mode bin_dir)
    foreach(dir folder bin_dir)
        if(NOT IS_ABSOLUTE "${${dir}}")
            set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
        endif()
    endforeach()
    set(launcher "${bin_dir}/quessel-launch")
    if(NOT launcher MATCHES "^[A-Za-z0-9/._+-]+$")
        message(WARNING "${launcher} would need quoting: ${name} names quessel-launch alone")
        set(launcher quessel-launch)
    endif()
    file(READ "${source}" text)
    string(REGEX REPLACE "(Exec=|TryExec=|Dependencies=|<command>)quessel-launch" "\\1${launcher}"
           text "${text}")
    set(installed "$ENV{DESTDIR}${folder}/${name}")
    message(STATUS "Installing: ${installed}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
    file(WRITE "${installed}" "${text}")
    set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(mode STREQUAL "PROGRAM")
        list(APPEND permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    file(CHMOD "${installed}" PERMISSIONS ${permissions})
    set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${folder}/${name}" PARENT_SCOPE)
endfunction()
