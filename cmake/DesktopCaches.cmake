# DesktopCaches.cmake: refreshes the caches a desktop reads from a data folder (the MIME
# database, the desktop file database, the hicolor icon cache) with whichever of their
# tools are installed, as desktop packages do after installing or removing files.

# Runs `program [option...] folder` when both are there.
function(quessel_refresh_cache program folder)
    find_program(tool_${program} ${program})
    if(tool_${program} AND IS_DIRECTORY "${folder}")
        message(STATUS "Refreshing: ${folder}")
        execute_process(COMMAND "${tool_${program}}" ${ARGN} "${folder}")
    endif()
endfunction()

# data_dir: the folder holding mime/, applications/ and icons/ (PREFIX/share).
function(quessel_refresh_desktop_caches data_dir)
    quessel_refresh_cache(update-mime-database "${data_dir}/mime")
    quessel_refresh_cache(update-desktop-database "${data_dir}/applications" -q)
    quessel_refresh_cache(gtk-update-icon-cache "${data_dir}/icons/hicolor" -qtf)
endfunction()
