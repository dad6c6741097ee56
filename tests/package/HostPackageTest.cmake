# Installs the build into a fresh prefix and checks what a host gets: only public headers, a library that exports
# the public interface only and holds no path of the build machine, and hosts that build against it with
# find_package(VelkAgent) and with pkg-config, run their own event loop against the installed local feedback
# server, and keep a header of their own named ui/Window.hpp.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -P HostPackageTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(expect_in text)
  foreach(expected ${ARGN})
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "Expected \"${expected}\" in:\n${text}")
    endif()
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Headers: public ones only.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header ${headers})
  if(NOT header MATCHES "^velk/" OR header MATCHES "/(detail|internal)/")
    message(FATAL_ERROR "Installed a header a host must not see: ${header}")
  endif()
endforeach()
list(LENGTH headers header_count)

# The library: the public interface only, and nothing of the build machine.
set(library ${prefix}/lib/libVelkAgent.so)
run(nm -D -C --defined-only ${library})
string(REGEX MATCHALL "\n[0-9a-f]+ [A-Za-z] [^\n]*" symbols "\n${output}")
list(LENGTH symbols symbol_count)
foreach(symbol ${symbols})
  if(symbol MATCHES "::(detail|internal|testing)::")
    message(FATAL_ERROR "libVelkAgent.so exports a private symbol:${symbol}")
  endif()
endforeach()
file(STRINGS ${library} build_paths REGEX "${SOURCE_DIR}|${BUILD_DIR}")
if(build_paths)
  message(FATAL_ERROR "libVelkAgent.so holds a path of the build machine: ${build_paths}")
endif()
message(STATUS "Installed ${header_count} public headers; libVelkAgent.so exports ${symbol_count} symbols")

# Media encoding and decoding: a module beside the library, loaded on first use, so the library itself needs no libav.
if(NOT EXISTS ${prefix}/lib/libVelkAgentMedia.so)
  message(FATAL_ERROR "The media module libVelkAgentMedia.so is not installed beside the library")
endif()
run(readelf -d ${library})
if(output MATCHES "NEEDED[^\n]*libav")
  message(FATAL_ERROR "libVelkAgent.so loads libav at start-up:\n${output}")
endif()

# A host built with find_package, with its own event loop, against the installed server and against none.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host-package -B ${WORK_DIR}/host -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
run(sh ${CMAKE_CURRENT_LIST_DIR}/WithDevServer.sh ${prefix} ${WORK_DIR} ${WORK_DIR}/host/velk-host)
expect_in("${output}" "Framework resources: ${prefix}/share/velk/resources" "Application id: velk-host"
          "Players play through the host's sound output: yes" "Start-up completion: true"
          "The tap reached the floating button" "Redrawn on request: yes"
          "Frames while the form slid in: several" "Typed: Grüße, 日本pasted" "Resized: 800x600")
string(REGEX MATCH "Redrawn on request: [^\n]*" redrawn "${output}")
message(STATUS "The host with its own loop: ${redrawn}")
run(sh ${CMAKE_CURRENT_LIST_DIR}/WithDevServer.sh ${prefix} ${WORK_DIR} ${WORK_DIR}/host/velk-host-test)
expect_in("${output}" "the driver found and tapped the floating button")
# Nothing listens on port 9 of the loopback: the start-up completes with false.
run(${WORK_DIR}/host/velk-host http://127.0.0.1:9)
expect_in("${output}" "Start-up completion: false")

# The same host built without CMake, through pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs VelkAgent)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(c++ -O1 -I${SOURCE_DIR}/examples/host-package ${SOURCE_DIR}/examples/host-package/main.cpp ${flags}
    -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/velk-host-pc)
run(${WORK_DIR}/velk-host-pc http://127.0.0.1:9)
expect_in("${output}" "Application id: velk-host-pc" "Players play through the host's sound output: yes"
          "Start-up completion: false")

message(STATUS "The installed package builds hosts (CMake and pkg-config) that start, redraw and take taps")
file(REMOVE_RECURSE ${WORK_DIR})
