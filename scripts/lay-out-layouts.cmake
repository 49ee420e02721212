# Lays the shipped report layouts into a program folder without ever overwriting a layout the user
# changed there:
#
#   cmake -DSOURCE=<folder of shipped .fr3 files> -DTARGET=<program folder> -P lay-out-layouts.cmake
#
# A layout is copied where the program folder has none, or where it still holds, unchanged, the
# version laid there before. What was laid is recorded as "SHA256  NAME" lines (sha256sum's form)
# in TARGET/.shipped-layouts.sha256. A layout without a record is kept, and recorded when it is
# the shipped one.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT TARGET)
    message(FATAL_ERROR "usage: cmake -DSOURCE=dir -DTARGET=dir -P lay-out-layouts.cmake")
endif()

set(record ${TARGET}/.shipped-layouts.sha256)
file(MAKE_DIRECTORY ${TARGET})

set(laid "")
if(EXISTS ${record})
    file(STRINGS ${record} lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([0-9a-f]+)  (.+)$")
            set(laid_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
            list(APPEND laid ${CMAKE_MATCH_2})
        endif()
    endforeach()
endif()

file(GLOB shipped RELATIVE ${SOURCE} ${SOURCE}/*.fr3)
list(SORT shipped)
foreach(name IN LISTS shipped)
    file(SHA256 ${SOURCE}/${name} new_hash)
    set(target_file ${TARGET}/${name})
    if(NOT EXISTS ${target_file})
        file(COPY_FILE ${SOURCE}/${name} ${target_file})
        set(laid_${name} ${new_hash})
    else()
        file(SHA256 ${target_file} present_hash)
        if(present_hash STREQUAL new_hash)
            set(laid_${name} ${new_hash})
        elseif(DEFINED laid_${name} AND present_hash STREQUAL laid_${name})
            # Still the version shipped before: replaced by the new one.
            file(COPY_FILE ${SOURCE}/${name} ${target_file})
            set(laid_${name} ${new_hash})
        else()
            # Changed in the program folder (the designer saves there): the user's, kept.
            message(STATUS "Kept the changed layout ${target_file}")
        endif()
    endif()
    list(APPEND laid ${name})
endforeach()

list(REMOVE_DUPLICATES laid)
list(SORT laid)
set(content "")
foreach(name IN LISTS laid)
    if(DEFINED laid_${name})
        string(APPEND content "${laid_${name}}  ${name}\n")
    endif()
endforeach()
set(old_content "")
if(EXISTS ${record})
    file(READ ${record} old_content)
endif()
if(NOT content STREQUAL old_content)
    file(WRITE ${record} "${content}")
endif()
