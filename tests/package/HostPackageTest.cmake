# Installs the build into a fresh prefix, builds examples/host-package against it with find_package(VelkAgent)
# and runs it: the installed library must find its resources under the prefix and complete a start-up.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P HostPackageTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host-package -B ${WORK_DIR}/host -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
# Nothing listens on port 9 of the loopback: the start-up completes with false.
run(${WORK_DIR}/host/velk-host http://127.0.0.1:9)
foreach(expected "Framework resources: ${prefix}/share/velk/resources" "Start-up completion: false")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Expected \"${expected}\" in:\n${output}")
  endif()
endforeach()
message(STATUS "The installed package builds a host that finds its resources")
file(REMOVE_RECURSE ${WORK_DIR})
