# velk_include_tree()
# Our headers are included as <velk/<folder>/...>, in the tree as once installed, so no host header can shadow
# them: the build folder holds include/velk/<folder> links to the source folders, and share/velk/resources.
set(VELK_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
function(velk_include_tree)
  file(MAKE_DIRECTORY ${VELK_INCLUDE_ROOT}/velk)
  foreach(layer base net gfx ui media)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/${layer} ${VELK_INCLUDE_ROOT}/velk/${layer} SYMBOLIC)
  endforeach()
  foreach(dir agent screens capture survey legacy)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${VELK_INCLUDE_ROOT}/velk/${dir} SYMBOLIC)
  endforeach()
  # The framework's resources where an installed library finds them, so programs in the build folder find them too.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share/velk)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources ${PROJECT_BINARY_DIR}/share/velk/resources SYMBOLIC)
endfunction()

# velk_library(<target> [DEPS <public targets>...] [PRIVATE <private targets>...] [EXCLUDE <sources>...])
# A library from every .cpp under the calling folder but those excluded; headers are reached as <velk/...>.
function(velk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  add_library(${target} ${sources})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${VELK_INCLUDE_ROOT}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE})
endfunction()

# velk_tests(<name> DIR <folder> LIBS <targets>...)
# One GoogleTest executable from every .cpp under DIR, registered with CTest.
function(velk_tests name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velk_test_support GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VELK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# velk_open_on_use(<target> <pkg-config prefix> <definition>)
# A system library the target opens the first time it is needed (base::SharedLibrary) rather than links: the target
# gets the library's headers, for its types and the signatures of its entry points, and its file name as the loader
# knows it (its SONAME) in the definition, read from the library installed so the two never disagree.
function(velk_open_on_use target prefix definition)
  list(GET ${prefix}_LINK_LIBRARIES 0 library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "No SONAME found in ${library}")
  endif()
  target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${definition}="${CMAKE_MATCH_1}")
endfunction()
