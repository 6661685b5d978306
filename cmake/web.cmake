# The browser build, configured with emcmake (Debian's emscripten): the page
# (spiraldo_page: index.html beside one self-contained spiraldo.js), and the
# plain-text program built for node (spiraldo.js under node/), which the tests
# run beside the native one.

if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  # Debugging information would make the page many times larger.
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()

# Run errors, the break key and the ends of the program are exceptions: the
# browser build catches them as the native one does (emscripten's default is
# to abort at the first throw).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)


# What the two programs need of emscripten's runtime once the rooms and the
# programs are declared.
function(spiraldo_web_programs)
  # The page: the key wait gives way to the browser's event loop (Asyncify),
  # one .js file with the WebAssembly inside, so that it works from file://;
  # each start of the program a fresh instance (createSpiraldo).
  target_link_options(spiraldo_page PRIVATE
    -sASYNCIFY -sSINGLE_FILE -sMODULARIZE -sEXPORT_NAME=createSpiraldo -sENVIRONMENT=web
    -sEXIT_RUNTIME=0 -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0)
  set_target_properties(spiraldo_page PROPERTIES OUTPUT_NAME spiraldo RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  configure_file(${CMAKE_SOURCE_DIR}/src/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
  # The plain-text program under node: the real file system (the printer's
  # path), the process's environment (SPIRALDO_PRINTER) and its exit status.
  target_sources(spiraldo PRIVATE ${CMAKE_SOURCE_DIR}/compat/browser/node_system.cpp)
  target_link_options(spiraldo PRIVATE
    -sNODERAWFS -sSINGLE_FILE -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    --pre-js ${CMAKE_SOURCE_DIR}/src/web/node_environment.js)
  set_target_properties(spiraldo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
  set_property(TARGET spiraldo APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/node_environment.js)
endfunction()
