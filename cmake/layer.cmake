# add_layer_library(NAME DEPS...): a library from every .cpp in the current folder (an interface
# library while the folder has none yet). It and the libraries that link it see the folder's
# headers by their path from the project root ("platform/input/input.h"), and no other folder's:
# a library sees only its own headers and those of the layers it links, so an include of a layer
# above it (or beside it) does not build.
function(add_layer_library name)
  set(include_root ${CMAKE_BINARY_DIR}/layers/${name})
  stage_layer_headers(${include_root})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# stage_layer_headers(ROOT): links every header of the current folder (not of its subfolders,
# which are layers of their own) into ROOT under the folder's path from the project root.
function(stage_layer_headers root)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header ${headers})
    get_filename_component(header_name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${header_name} SYMBOLIC)
  endforeach()
endfunction()

# add_area_tests(NAME DEPS...): one GoogleTest executable from every .cpp in the current folder.
# Tests sit above every layer and include their own support headers from the project root.
function(add_area_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()
