# The one version is project(VERSION) in CMakeLists.txt (DRIFTGRID_VERSION in
# the code). This adds the git commit the programs were built from: every
# build rewrites a one-line source file when the commit (or whether the work
# tree has changes) differs, so only that file compiles again, and every
# target that reads the command line links it through driftgrid_deps.
set(DG_BUILD_INFO_SOURCE ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
add_custom_target(driftgrid_commit
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${DG_BUILD_INFO_SOURCE}
            -P ${CMAKE_SOURCE_DIR}/cmake/scripts/build_info.cmake
    BYPRODUCTS ${DG_BUILD_INFO_SOURCE}
    COMMENT "Reading the git commit"
    VERBATIM)
# A first version at configure time, so the file exists before any build.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUTPUT=${DG_BUILD_INFO_SOURCE} -P ${CMAKE_SOURCE_DIR}/cmake/scripts/build_info.cmake)
add_library(driftgrid_build_info STATIC ${DG_BUILD_INFO_SOURCE})
add_dependencies(driftgrid_build_info driftgrid_commit)
target_include_directories(driftgrid_build_info PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(driftgrid_build_info PRIVATE DRIFTGRID_VERSION="${PROJECT_VERSION}")
target_link_libraries(driftgrid_deps INTERFACE driftgrid_build_info)
