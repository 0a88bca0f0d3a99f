# InstallRecord.cmake: where the record of an install into one place is kept. Each place
# (the prefix, under DESTDIR when one is set) has a file of its own in the build folder's
# install-manifests/, listing every file installed there from this build folder, so that
# installs into two prefixes each keep their own and uninstall removes only what the
# install into the prefix it is given put there.
cmake_policy(VERSION 3.22)

# The record of the place `root` ($DESTDIR$prefix) in the folder `records`, into `out`.
function(quessel_install_record out records root)
    cmake_path(SET place NORMALIZE "${root}/")
    string(REGEX REPLACE "(.)/$" "\\1" place "${place}")
    string(REPLACE "%" "%25" name "${place}")
    string(REPLACE "/" "%2F" name "${name}")
    set(${out} "${records}/${name}.txt" PARENT_SCOPE)
endfunction()
