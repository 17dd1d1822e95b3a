# Every .cpp below a subsystem folder belongs to its library, so a new module
# needs no edit here. Program entry points live in a program/ folder.
function(nolt_library name dir)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER srcs EXCLUDE REGEX "/program/")
    if(NOT srcs)
        message(FATAL_ERROR "library ${name} has no sources")
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The map the crash handler reads ("wmap.map"), written for a program after
# each link. The game and the crash tests get theirs from this one command, so
# the tests read the map exactly as the build type under test writes it.
function(nolt_write_map target output)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/make-wmap.sh $<TARGET_FILE:${target}> ${output}
        VERBATIM)
endfunction()
