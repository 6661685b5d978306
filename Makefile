# The front door: each target is a line or two over a preset of
# CMakePresets.json, the one place where a build's configuration is written
# (`cmake --list-presets`). A target configures its folder on every call,
# with CMAKE_FLAGS after the preset's own (make test
# CMAKE_FLAGS=-DSPIRALDO_WERROR=ON); the project's options a preset does not
# turn on, it turns off. BUILD is the default build's folder.
BUILD ?= build
CMAKE_FLAGS ?=
WEB_CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
ARCH ?= arm64
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

CROSS_ARCHES = $(basename $(filter-out debian-cross.cmake,$(notdir $(wildcard cmake/toolchains/*.cmake))))
# The architectures whose libraries come unpacked into a tree of their own
# (cmake/toolchains/unpack-sysroot), multiarch not installing them here.
SYSROOT_ARCHES = s390x
WEB_TESTS = tests/web

.PHONY: all build configure run test sanitize cross install deb bench wide-check wide-soak fuzz
.PHONY: web test-web bench-web clean

all: build

configure:
	cmake --preset default -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

# The program alone: no test is compiled.
run: configure
	cmake --build $(BUILD) --target spiraldo
	./$(BUILD)/spiraldo

test: build
	ctest --preset default --test-dir $(BUILD)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# library's assertions.
sanitize:
	cmake --preset sanitize $(CMAKE_FLAGS) && cmake --build --preset sanitize && ctest --preset sanitize

# The suite cross-built for ARCH and run here under qemu-user: make cross ARCH=armhf.
cross:
	@$(if $(filter $(ARCH),$(CROSS_ARCHES)),:,echo "no cross build for ARCH=$(ARCH): one of $(CROSS_ARCHES)" >&2; exit 2)
	$(if $(filter $(ARCH),$(SYSROOT_ARCHES)),cmake/toolchains/unpack-sysroot $(ARCH) $(CURDIR)/build-$(ARCH)-root)
	cmake --preset $(ARCH) $(CMAKE_FLAGS) && cmake --build --preset $(ARCH) && ctest --preset $(ARCH)

# The package built and its whole suite run natively by an ordinary user in
# an emulated Debian system of ARCH (arm64), outside CI: tools/native-vm.
.PHONY: native-vm
native-vm: ; tools/native-vm $(ARCH)

# The program, its manual pages, menu entry and user's README under PREFIX;
# DESTDIR, when set, is put before it.
install: configure
	cmake --build $(BUILD) --target spiraldo
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package in DEB_DIR; DEB_ARCH=arm64 cross-builds it.
DEB_DIR ?= build-deb
DEB_ARCH ?=
deb:
	DEB_ARCH="$(DEB_ARCH)" JOBS=$(JOBS) tools/build-debian-package $(DEB_DIR)

# The engine under Google Benchmark (BENCH_MIN_TIME seconds each, its own
# choice unless told), then the program as a process, on a terminal, its
# echo and its system calls.
BENCH_MIN_TIME ?=
bench:
	cmake --preset bench $(CMAKE_FLAGS) && cmake --build --preset bench
	build-bench/spiraldo_bench $(if $(BENCH_MIN_TIME),--benchmark_min_time=$(BENCH_MIN_TIME))
	for script in process_bench terminal_bytes echo_latency system_calls; do bench/$$script build-bench/spiraldo || exit 1; done

# The software extended type against the x87's long double: WIDE_ROUNDS
# rounds of every operation and conversion on WIDE_THREADS threads.
WIDE_ROUNDS ?= 100000000
WIDE_THREADS ?= 4
wide-check:
	cmake --preset bench $(CMAKE_FLAGS) && cmake --build --preset bench --target spiraldo_wide_differential
	build-bench/spiraldo_wide_differential $(WIDE_ROUNDS) $(WIDE_THREADS)

# The soak's sessions through BUILD and build-portable: the same bytes from both.
wide-soak:
	CMAKE_FLAGS="$(CMAKE_FLAGS)" tests/same_output_in_both_wide_builds $(BUILD) build-portable

# The fuzz targets (clang with its fuzzer runtime), FUZZ_SECONDS shared evenly.
FUZZ_SECONDS ?= 60
fuzz:
	cmake --preset fuzz $(CMAKE_FLAGS) && cmake --build --preset fuzz
	tools/fuzz-each-target build-fuzz $(FUZZ_SECONDS)

# The page: build-web/ for a web host (index.html, spiraldo.css, spiraldo.js,
# spiraldo.wasm, the manifest and the service worker), build-web/file/ for
# opening from a file.
web:
	cmake --preset web $(WEB_CMAKE_FLAGS) && cmake --build --preset web --target spiraldo_page

# The browser tests' own packages, from their lockfile.
$(WEB_TESTS)/node_modules/.package-lock.json: $(WEB_TESTS)/package.json $(WEB_TESTS)/package-lock.json
	cd $(WEB_TESTS) && npm ci --no-audit --no-fund

# The suites under node, the program under node against the native one byte
# for byte, and the page in headless Chromium; apart from make test.
test-web: build $(WEB_TESTS)/node_modules/.package-lock.json
	cmake --preset web $(WEB_CMAKE_FLAGS) && cmake --build --preset web && ctest --preset web
	cd $(WEB_TESTS) && SPIRALDO_NATIVE=$(abspath $(BUILD))/spiraldo SPIRALDO_WEB_BUILD=$(CURDIR)/build-web \
		node --test --test-concurrency=1

# The page's size, its time to the menu and a key's time to its glyph.
bench-web: web $(WEB_TESTS)/node_modules/.package-lock.json
	bench/web_page build-web

clean:
	rm -rf $(BUILD) $(foreach preset,sanitize portable bench fuzz web $(CROSS_ARCHES),build-$(preset)) \
		$(foreach arch,$(SYSROOT_ARCHES),build-$(arch)-root) $(DEB_DIR)
