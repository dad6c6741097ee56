# The installable agent: one shared library (VelkAgent::VelkAgent) made of every layer's objects, which shows a host
# only the public interface (hidden by default, VELK_EXPORT on what a host uses); the test driver as its own library
# (VelkAgent::Testing) for a host's tests; the public headers under include/velk; the framework's resources beside
# the library; the local feedback server; a package for find_package(VelkAgent) and pkg-config files.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(velk_package_layers velk_base velk_net velk_gfx velk_ui velk_media velk_agent)
add_library(VelkAgent SHARED)
add_library(VelkAgent::VelkAgent ALIAS VelkAgent)
foreach(layer ${velk_package_layers})
  target_sources(VelkAgent PRIVATE $<FILTER:$<TARGET_OBJECTS:${layer}>,EXCLUDE,/testing/>)
endforeach()
# The layers' own libraries come through the agent's link interface; its archives add nothing the objects lack.
find_package(nlohmann_json REQUIRED)
target_link_libraries(VelkAgent PUBLIC nlohmann_json::nlohmann_json Threads::Threads PRIVATE $<BUILD_INTERFACE:velk_agent>)
target_include_directories(VelkAgent INTERFACE $<BUILD_INTERFACE:${VELK_INCLUDE_ROOT}>
                                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The headers need C++20 or later: a usage requirement, so a C++23 host stays at C++23.
target_compile_features(VelkAgent INTERFACE cxx_std_20)
set_target_properties(VelkAgent PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})


add_library(VelkAgentTesting SHARED $<FILTER:$<TARGET_OBJECTS:velk_ui>,INCLUDE,/testing/>)
add_library(VelkAgent::Testing ALIAS VelkAgentTesting)
target_link_libraries(VelkAgentTesting PUBLIC VelkAgent)
# A symbol a library needs but nothing gives (a hidden one, say) fails its own link, not a host's
# (sanitizer runtimes come with the program, so those builds leave them open).
if(NOT VELK_SANITIZE AND NOT VELK_THREAD_SANITIZE)
  target_link_options(VelkAgent PRIVATE -Wl,--no-undefined)
  target_link_options(VelkAgentTesting PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(VelkAgentTesting PROPERTIES EXPORT_NAME Testing
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

if(NOT VELK_INSTALL)
  return()
endif()

# The framework bundle is found at <prefix>/share/velk/resources from the library in <prefix>/lib (or lib/<arch>).
install(TARGETS VelkAgent VelkAgentTesting EXPORT VelkAgentTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The media module, loaded by the library on first use from its own folder.
install(TARGETS VelkAgentMedia LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(CODE "
  set(INCLUDE_ROOT \"${VELK_INCLUDE_ROOT}\")
  set(ROOTS velk/agent/VelkAgent.hpp velk/ui/testing/Driver.hpp)
  set(DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/VelkInstallHeaders.cmake\")")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velk/resources
        PATTERN "src" EXCLUDE PATTERN "README.md" EXCLUDE)
if(TARGET velk-devserver)
  install(TARGETS velk-devserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(velk_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VelkAgent)
install(EXPORT VelkAgentTargets NAMESPACE VelkAgent:: DESTINATION ${velk_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelkAgentConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfig.cmake INSTALL_DESTINATION ${velk_cmake_dir})
# While the version is 0.x, a minor release may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfigVersion.cmake
  DESTINATION ${velk_cmake_dir})
# The .pc files find the prefix from their own folder, so the installed tree can move.
file(RELATIVE_PATH VELK_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
set(VELK_PC_PREFIX "\${pcfiledir}/${VELK_PC_PREFIX}")
foreach(pc VelkAgent VelkAgentTesting)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
