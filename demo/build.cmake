# The demo data set: the builder nbdemo (tools/demo) draws the pictures, speaks
# and synthesises the sounds, packs the scene texts, scripts and line texts of
# demo/ and writes the data directory ${PROJECT_BINARY_DIR}/demo.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

file(GLOB demo_builder_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/demo/*.cpp)
add_executable(nbdemo ${demo_builder_srcs})
target_link_libraries(nbdemo PRIVATE nbtools PkgConfig::CAIRO PkgConfig::FONTCONFIG)
set_target_properties(nbdemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

file(GLOB_RECURSE demo_inputs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/scenes/*
    ${CMAKE_CURRENT_SOURCE_DIR}/global/*)
set(demo_dir ${PROJECT_BINARY_DIR}/demo)
set(demo_stamp ${PROJECT_BINARY_DIR}/demo.stamp)
add_custom_command(
    OUTPUT ${demo_stamp}
    COMMAND nbdemo --source ${CMAKE_CURRENT_SOURCE_DIR} --out ${demo_dir} --lang ${NOLT_LANGUAGE}
            --program ../NoltBelvari
    COMMAND ${CMAKE_COMMAND} -E touch ${demo_stamp}
    DEPENDS nbdemo ${demo_inputs}
    COMMENT "Building the demo data set in ${demo_dir}"
    VERBATIM)
add_custom_target(demo_data ALL DEPENDS ${demo_stamp})
