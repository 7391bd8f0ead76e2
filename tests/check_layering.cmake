# Fails when a source file includes a header of a folder above its own: the arrows point one way,
# ui -> app -> stores -> document -> resources -> toolkit -> platform.
# The stores' cores are ranked in the order they build on one another (conversion, pcm, bus and
# groups, mdb and parserkit, reports and xmlexport); a core includes its own folder and lower ranks
# only, so two cores of one rank never include each other and no circle can form. xmlimport and tsdk
# stand alone: they include no other store and no store includes them. The ui/ folders of the stores
# and of app sit above every core and may include one another; those of toolkit and document keep the
# rank of their folder. A core never includes a ui/ header.
# Run as: cmake -DSOURCE_DIR=<src> -P check_layering.cmake
set(rank_platform 0)
set(rank_toolkit 1)
set(rank_resources 2)
set(rank_document 3)
set(rank_conversion 4)
set(rank_xmlimport 4)
set(rank_tsdk 4)
set(rank_pcm 5)
set(rank_bus 6)
set(rank_groups 6)
set(rank_mdb 7)
set(rank_parserkit 7)
set(rank_reports 8)
set(rank_xmlexport 8)
set(rank_app 9)
set(rank_ui 10)
set(standalone xmlimport tsdk)
set(low_ui toolkit document)  # their ui/ folders stay at their folder's rank

# The rank of |path| (a source file or an included header, relative to src/) into |out|; empty when
# its folder is not ranked.
function(layer_rank path out)
    string(REGEX MATCH "^[^/]+" folder "${path}")
    set(rank "")
    if(DEFINED rank_${folder})
        set(rank ${rank_${folder}})
        string(FIND "${path}" "/ui/" at_ui)
        list(FIND low_ui "${folder}" low)
        if(NOT at_ui EQUAL -1 AND low EQUAL -1)
            set(rank ${rank_ui})
        endif()
    endif()
    set(${out} "${rank}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
    layer_rank("${source}" own)
    if(own STREQUAL "")
        continue()
    endif()
    string(REGEX MATCH "^[^/]+" folder "${source}")
    string(FIND "${source}" "/ui/" in_ui)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        layer_rank("${header}" target_rank)
        if(target_rank STREQUAL "")
            continue()
        endif()
        string(REGEX MATCH "^[^/]+" target "${header}")
        string(FIND "${header}" "/ui/" includes_ui)
        set(bad FALSE)
        if(target_rank GREATER own)
            set(bad TRUE)
        endif()
        # Another core of the same rank: neither may include the other.
        if(in_ui EQUAL -1 AND target_rank EQUAL own AND NOT target STREQUAL folder)
            set(bad TRUE)
        endif()
        # A standalone store is included by no other store's core.
        list(FIND standalone "${target}" target_alone)
        if(in_ui EQUAL -1 AND NOT target_alone EQUAL -1 AND NOT target STREQUAL folder
           AND NOT folder STREQUAL "app")
            set(bad TRUE)
        endif()
        # The core never includes a ui/ header.
        if(in_ui EQUAL -1 AND NOT includes_ui EQUAL -1)
            set(bad TRUE)
        endif()
        if(bad)
            string(APPEND violations "  ${source}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(violations)
    message(FATAL_ERROR "Includes that point up the layers:\n${violations}")
endif()
