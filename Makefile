BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
DEB_DIR ?= build-deb

SANITIZE_BUILD ?= build-sanitize
# The architecture of a cross build (Debian's name), and where it is built.
ARCH ?= arm64
CROSS_BUILD ?= build-$(ARCH)
CROSS_ARCHES = $(basename $(filter-out debian-cross.cmake,$(notdir $(wildcard cmake/toolchains/*.cmake))))
# The architectures whose libraries come unpacked into a tree of their own
# (cmake/toolchains/unpack-sysroot), multiarch not installing them here.
SYSROOT_ARCHES = s390x
CROSS_SYSROOT = $(if $(filter $(ARCH),$(SYSROOT_ARCHES)),$(CURDIR)/$(CROSS_BUILD)-root)

.PHONY: all build configure run test sanitize cross clean install deb bench fuzz wide-check wide-soak

all: build

# The build folder is configured again whenever the configure line differs
# from the one it was last configured with (another CMAKE_FLAGS or PREFIX),
# from a fresh cache, so that an option left out is really off.
CONFIGURE_LINE = cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS)
CONFIGURED_WITH = $(BUILD)/configured-with.txt

configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(CONFIGURED_WITH) 2>/dev/null)" != '$(subst ','\'',$(CONFIGURE_LINE))' ]; then \
		rm -f $(BUILD)/CMakeCache.txt && \
		echo '$(subst ','\'',$(CONFIGURE_LINE))' && \
		$(CONFIGURE_LINE) && \
		printf '%s\n' '$(subst ','\'',$(CONFIGURE_LINE))' > $(CONFIGURED_WITH); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: no test is compiled.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target spiraldo
	./$(BUILD)/spiraldo

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# library's assertions, in a build of its own, as CI runs it.
sanitize:
	$(MAKE) test BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS) -DSPIRALDO_SANITIZE=ON" JOBS=$(JOBS)

# The suite built for another architecture with Debian's cross compiler and
# run here under qemu-user (cmake/toolchains/ARCH.cmake), in a build of its
# own, as CI runs it: make cross ARCH=armhf.
cross:
	@$(if $(filter $(ARCH),$(CROSS_ARCHES)),:,echo "no cross build for ARCH=$(ARCH): one of $(CROSS_ARCHES)" >&2; exit 2)
	$(if $(CROSS_SYSROOT),cmake/toolchains/unpack-sysroot $(ARCH) $(CROSS_SYSROOT))
	$(MAKE) test BUILD=$(CROSS_BUILD) JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS) \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/$(ARCH).cmake $(if $(CROSS_SYSROOT),-DSPIRALDO_CROSS_SYSROOT=$(CROSS_SYSROOT))"

# The package built and its whole suite run natively by an ordinary user in
# an emulated Debian system of ARCH (arm64), outside CI: tools/native-vm.
.PHONY: native-vm
native-vm: ; tools/native-vm $(ARCH)

# The program and its manual page; DESTDIR, when set, is put before PREFIX.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target spiraldo
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, its suite run during the build unless
# DEB_BUILD_OPTIONS=nocheck; DEB_ARCH=arm64 (any architecture with its cross
# compiler and libraries installed) cross-builds it, without its suite.
# dpkg-buildpackage writes beside the tree: what the .changes lists, and the
# .changes itself, is moved from there into DEB_DIR.
DEB_ARCH ?=
deb_cross = $(if $(DEB_ARCH),--host-arch=$(DEB_ARCH) --build-profiles=nocheck)
deb:
	rm -rf $(DEB_DIR)
	$(if $(DEB_ARCH),DEB_BUILD_OPTIONS="$(strip $(DEB_BUILD_OPTIONS) nocheck)") dpkg-buildpackage -us -uc -b -j$(JOBS) $(deb_cross) --post-clean
	mkdir -p $(DEB_DIR)
	changes=../spiraldo_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture $(if $(DEB_ARCH),-a $(DEB_ARCH)) -q DEB_HOST_ARCH 2>/dev/null).changes && \
	for file in $$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' $$changes); do mv -f ../$$file $(DEB_DIR)/; done && \
	mv -f $$changes $(DEB_DIR)/
	ls $(DEB_DIR)

# Benchmarks in a build of their own (same build type as the program's):
# the engine under Google Benchmark, then the program as a process.
bench:
	cmake -S . -B $(BENCH_BUILD) -DSPIRALDO_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/spiraldo_bench
	bench/process_bench $(BENCH_BUILD)/spiraldo
	bench/terminal_bytes $(BENCH_BUILD)/spiraldo
	bench/echo_latency $(BENCH_BUILD)/spiraldo
	bench/system_calls $(BENCH_BUILD)/spiraldo

# The long run of the comparison of the software extended type with the
# x87's long double: WIDE_ROUNDS rounds of every operation and conversion.
WIDE_ROUNDS ?= 100000000
WIDE_THREADS ?= 4
wide-check:
	cmake -S . -B $(BENCH_BUILD) -DSPIRALDO_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target spiraldo_wide_differential
	$(BENCH_BUILD)/spiraldo_wide_differential $(WIDE_ROUNDS) $(WIDE_THREADS)

# The soak's sessions through BUILD and a build with the software extended
# type: the same screens and printed bytes, byte for byte.
PORTABLE_BUILD ?= build-portable
wide-soak:
	JOBS=$(JOBS) tests/same_output_in_both_wide_builds $(BUILD) $(PORTABLE_BUILD)

# The fuzz targets (clang with its fuzzer runtime): whole sessions, the
# terminal's key decoder and the renderer, which share FUZZ_SECONDS evenly.
FUZZ_TARGETS = session key_decoder renderer
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DSPIRALDO_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(foreach target,$(FUZZ_TARGETS),spiraldo_$(target)_fuzz)
	seconds=$$(( $(FUZZ_SECONDS) / $(words $(FUZZ_TARGETS)) )); [ $$seconds -gt 0 ] || seconds=1; \
	for target in $(FUZZ_TARGETS); do \
		echo "== fuzzing $$target for $$seconds s"; \
		mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
		dict=fuzz/$$target.dict; [ -f $$dict ] && dict=-dict=$$dict || dict=; \
		$(FUZZ_BUILD)/spiraldo_$${target}_fuzz -max_total_time=$$seconds -timeout=10 $$dict \
			-artifact_prefix=$(FUZZ_BUILD)/$$target- -print_final_stats=1 \
			$(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_DIR) $(foreach arch,$(CROSS_ARCHES),build-$(arch)) $(foreach arch,$(SYSROOT_ARCHES),build-$(arch)-root) $(WEB_BUILD)

# --- The program in the browser (emscripten, node, chromium) ---------------
# make web: the page, build-web/index.html beside one self-contained
# spiraldo.js, built by Debian's emscripten (its optimizer needs Debian's
# node-acorn on NODE_PATH). make test-web: the suites built by em++ under
# node, the program under node against the native one byte for byte, and the
# page in headless Chromium; apart from make test.
WEB_BUILD ?= build-web
WEB_TESTS = tests/web
.PHONY: web web-configure test-web bench-web
web web-configure test-web bench-web: export NODE_PATH := $(if $(NODE_PATH),$(NODE_PATH):,)/usr/share/nodejs

web-configure:
	@if [ ! -f $(WEB_BUILD)/CMakeCache.txt ]; then \
		emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS); \
	fi

web: web-configure
	cmake --build $(WEB_BUILD) -j $(JOBS) --target spiraldo_page

# The browser tests' own packages, from their lockfile.
$(WEB_TESTS)/node_modules/.package-lock.json: $(WEB_TESTS)/package.json $(WEB_TESTS)/package-lock.json
	cd $(WEB_TESTS) && npm ci --no-audit --no-fund

test-web: build web-configure $(WEB_TESTS)/node_modules/.package-lock.json
	cmake --build $(WEB_BUILD) -j $(JOBS)
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(WEB_TESTS) && SPIRALDO_NATIVE=$(abspath $(BUILD))/spiraldo SPIRALDO_WEB_BUILD=$(abspath $(WEB_BUILD)) \
		node --test --test-concurrency=1

# The page's size, its time to the menu and a key's time to its glyph, in
# headless Chromium.
bench-web: web $(WEB_TESTS)/node_modules/.package-lock.json
	bench/web_page $(WEB_BUILD)
