# Writes the page's service worker with the name of its copy of the files:
# the first 16 digits of a hash of every file it keeps, so that each build
# that changes one of them is a new version for the browsers that keep it.
#   cmake -DSOURCE=service-worker.js -DDIR=build-web -P page_version.cmake
set(digests "")
foreach(file index.html spiraldo.css spiraldo.js spiraldo.wasm spiraldo.svg manifest.webmanifest)
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
configure_file(${SOURCE} ${DIR}/service-worker.js @ONLY)
