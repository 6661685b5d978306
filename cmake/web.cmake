# The browser build, configured with emcmake (Debian's emscripten): the page
# (spiraldo_page: index.html, spiraldo.css, spiraldo.js, spiraldo.wasm, the
# icon, the app's manifest and its service worker, for any static host), the
# same page for opening from a file (file/, the WebAssembly inside its
# spiraldo.js), and the plain-text program built for node (spiraldo.js under
# node/), which the tests run beside the native one.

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
  # The page: the key wait gives way to the browser's event loop (Asyncify);
  # each start of the program a fresh instance (createSpiraldo). Nothing is
  # evaluated from text, so that a strict Content-Security-Policy holds; the
  # page's own script follows the program's in the one spiraldo.js.
  set(page_link_options
    -sASYNCIFY -sMODULARIZE -sEXPORT_NAME=createSpiraldo -sENVIRONMENT=web -sDYNAMIC_EXECUTION=0
    -sEXIT_RUNTIME=0 -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0
    --extern-post-js ${CMAKE_SOURCE_DIR}/src/web/page.js)
  target_link_options(spiraldo_page PRIVATE ${page_link_options})
  set_target_properties(spiraldo_page PROPERTIES OUTPUT_NAME spiraldo RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set_property(TARGET spiraldo_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/page.js)
  foreach(file index.html spiraldo.css manifest.webmanifest service-worker.js)
    set(source ${CMAKE_SOURCE_DIR}/src/web/${file})
    if(file STREQUAL "spiraldo.css")
      set(source ${CMAKE_SOURCE_DIR}/src/web/page.css)
    endif()
    configure_file(${source} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/data/spiraldo.svg ${CMAKE_BINARY_DIR}/spiraldo.svg COPYONLY)
  # From a file (file://) the browser fetches nothing: the WebAssembly inside
  # the script, and no manifest or service worker, which need a web server.
  get_target_property(page_sources spiraldo_page SOURCES)
  get_target_property(page_libraries spiraldo_page LINK_LIBRARIES)
  add_executable(spiraldo_page_file ${page_sources})
  target_link_libraries(spiraldo_page_file PRIVATE ${page_libraries})
  target_link_options(spiraldo_page_file PRIVATE ${page_link_options} -sSINGLE_FILE)
  set_target_properties(spiraldo_page_file PROPERTIES OUTPUT_NAME spiraldo RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/file)
  set_property(TARGET spiraldo_page_file APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/page.js)
  add_dependencies(spiraldo_page spiraldo_page_file)
  file(READ ${CMAKE_SOURCE_DIR}/src/web/index.html page_html)
  string(REGEX REPLACE "<link rel=\"(manifest|preload)\"[^>]*>\n" "" page_html "${page_html}")
  file(WRITE ${CMAKE_BINARY_DIR}/file/index.html.in "${page_html}")
  configure_file(${CMAKE_BINARY_DIR}/file/index.html.in ${CMAKE_BINARY_DIR}/file/index.html COPYONLY)
  configure_file(${CMAKE_SOURCE_DIR}/src/web/page.css ${CMAKE_BINARY_DIR}/file/spiraldo.css COPYONLY)
  configure_file(${CMAKE_SOURCE_DIR}/data/spiraldo.svg ${CMAKE_BINARY_DIR}/file/spiraldo.svg COPYONLY)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/index.html)
  # The plain-text program under node: the real file system (the printer's
  # path), the process's environment (SPIRALDO_PRINTER) and its exit status.
  target_sources(spiraldo PRIVATE ${CMAKE_SOURCE_DIR}/compat/browser/node_system.cpp)
  target_link_options(spiraldo PRIVATE
    -sNODERAWFS -sSINGLE_FILE -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    --pre-js ${CMAKE_SOURCE_DIR}/src/web/node_environment.js)
  set_target_properties(spiraldo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
  set_property(TARGET spiraldo APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/node_environment.js)
endfunction()
