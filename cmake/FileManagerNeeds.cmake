# FileManagerNeeds.cmake (at install time): for each file manager on this machine, one
# line saying whether its menu item is ready or what it still needs: a package
# (data/menus/packages-needed, looked up with dpkg-query where there is one) or, for
# Thunar, add-to-thunar run by each user.
cmake_policy(VERSION 3.22)

# True in `out` when the Debian package is installed, or when there is no dpkg to ask.
function(quessel_package_present out package)
    find_program(dpkg_query dpkg-query)
    set(${out} TRUE PARENT_SCOPE)
    if(dpkg_query)
        execute_process(COMMAND "${dpkg_query}" -W "-f=\${db:Status-Status}" "${package}"
                        OUTPUT_VARIABLE status ERROR_QUIET)
        if(NOT status STREQUAL "installed")
            set(${out} FALSE PARENT_SCOPE)
        endif()
    endif()
endfunction()

# data_dir: the install's PREFIX/share.
function(quessel_tell_file_manager_needs data_dir)
    file(STRINGS "${QUESSEL_SOURCE_DIR}/data/menus/packages-needed" lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
        string(REPLACE " " ";" pair "${line}")
        list(GET pair 0 program)
        list(GET pair 1 package)
        set(needed_${program} "${package}")
    endforeach()
    foreach(program nautilus nemo caja pcmanfm pcmanfm-qt dolphin thunar)
        find_program(found_${program} ${program} NO_CACHE)
        if(NOT found_${program})
            continue()
        endif()
        set(need "")
        if(DEFINED needed_${program})
            quessel_package_present(present ${needed_${program}})
            if(NOT present)
                set(need "the package ${needed_${program}}")
            endif()
        elseif(program STREQUAL "thunar")
            set(need "each user to run: sh ${data_dir}/quessel/add-to-thunar")
        endif()
        if(need STREQUAL "")
            message(STATUS "Menu item: ${program} has what it needs")
        else()
            message(STATUS "Menu item: ${program} needs ${need}")
        endif()
    endforeach()
endfunction()
