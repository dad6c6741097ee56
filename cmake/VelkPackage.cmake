# The installable agent: one shared library (VelkAgent::VelkAgent) made of every layer's objects, the headers
# a host compiles against, the framework's resources beside the library, and a package for find_package(VelkAgent).
include(CMakePackageConfigHelpers)

set(velk_package_layers velk_base velk_net velk_gfx velk_ui velk_media velk_agent)
add_library(VelkAgent SHARED)
foreach(layer ${velk_package_layers})
  target_sources(VelkAgent PRIVATE $<TARGET_OBJECTS:${layer}>)
endforeach()
# The layers' own libraries come through the agent's link interface; its archives add nothing the objects lack.
find_package(nlohmann_json REQUIRED)
target_link_libraries(VelkAgent PUBLIC nlohmann_json::nlohmann_json Threads::Threads PRIVATE $<BUILD_INTERFACE:velk_agent>)
target_include_directories(VelkAgent INTERFACE $<INSTALL_INTERFACE:include>)
target_compile_features(VelkAgent INTERFACE cxx_std_20)
set_target_properties(VelkAgent PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})

# The framework bundle is found at <prefix>/share/velk/resources from the library in <prefix>/lib.
install(TARGETS VelkAgent EXPORT VelkAgentTargets LIBRARY DESTINATION lib)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/ DESTINATION include/velk FILES_MATCHING PATTERN "*.hpp")
foreach(dir agent screens capture survey legacy)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} DESTINATION include/velk FILES_MATCHING PATTERN "*.hpp")
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/velk/resources
        PATTERN "src" EXCLUDE PATTERN "README.md" EXCLUDE)

install(EXPORT VelkAgentTargets NAMESPACE VelkAgent:: DESTINATION lib/cmake/VelkAgent)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelkAgentConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfig.cmake INSTALL_DESTINATION lib/cmake/VelkAgent)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VelkAgentConfigVersion.cmake
  DESTINATION lib/cmake/VelkAgent)
